/*
 * Sends message data lines over the SMTP session with a leading dot doubled, then records each
 * sent line in the saved copy.
 */
#include "plugin/compose/data_lines.h"

#include <cstring>

#include "plugin/compose/saved_copy.h"
#include "plugin/compose/send_context.h"

namespace corvane {

bool SendDataLine(SendContext* send, const char* line, size_t length) {
  // A line of kDataLineMax bytes starting with "." still fits, because sent has one byte to spare.
  if (!send->Smtp || length > kDataLineMax) return false;
  char sent[kDataLineMax + 1];
  size_t at = 0;
  if (length > 0 && line[0] == '.') sent[at++] = '.';
  std::memcpy(sent + at, line, length);
  at += length;
  if (send->Smtp->SendText(sent, at, 0) != 1) return false;
  // A line reaches the saved copy only after it has been sent.
  SaveCopy(&send->SavedCopy, kCopyLine, sent, at);
  return true;
}

bool SendDataLine(SendContext* send, const char* line) { return SendDataLine(send, line, std::strlen(line)); }

}  // namespace corvane
