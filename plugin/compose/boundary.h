// The boundary between the parts of a multipart message.
#pragma once

#include "plugin/compose/outgoing_message.h"

namespace corvane {

// Fills Boundary with "--=_NextPart_XXXX_XXXX_XXXX.XXXX" (four hexadecimal groups
// from a generator seeded with the low 16 bits of the tick count). The boundary
// begins with two hyphens of its own, so a delimiter line begins with four.
void MakeBoundary(OutgoingMessage* message);

}  // namespace corvane
