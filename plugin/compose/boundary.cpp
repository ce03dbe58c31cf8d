/*
 * Fills the message's Boundary with four random numbers in hexadecimal, drawn from a generator
 * seeded by the tick count.
 */
#include "plugin/compose/boundary.h"

#include <random>

#include "platform/clock.h"
#include "plugin/shell/text.h"

namespace corvane {

void MakeBoundary(OutgoingMessage* message) {
  std::minstd_rand generator(platform::TickCount() & 0xFFFFu);  // numbers of 31 bits
  unsigned long r[4];
  for (unsigned long& number : r) number = static_cast<unsigned long>(generator());
  // Each remainder stays below 0xFFFF, so %04lX always prints exactly four digits.
  FormatText(message->Boundary, sizeof(message->Boundary), "--=_NextPart_%04lX_%04lX_%04lX.%04lX", r[3] % 0xFFFF,
             r[2] % 0xFFFF, r[1] % 0xFFFF, r[0] % 0xFFFF);
}

}  // namespace corvane
