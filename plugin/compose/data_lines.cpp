#include "plugin/compose/data_lines.h"

#include <cstring>

#include "plugin/compose/saved_copy.h"
#include "plugin/panel/corvane.h"

namespace corvane {

bool SendDataLine(Corvane* panel, const char* line, size_t length) {
  if (!panel->Smtp || length > kDataLineMax) return false;
  char sent[kDataLineMax + 1];
  size_t at = 0;
  if (length > 0 && line[0] == '.') sent[at++] = '.';
  std::memcpy(sent + at, line, length);
  at += length;
  if (panel->Smtp->SendText(sent, at, 0) != 1) return false;
  SaveCopy(panel, kCopyLine, sent, at);
  return true;
}

bool SendDataLine(Corvane* panel, const char* line) { return SendDataLine(panel, line, std::strlen(line)); }

}  // namespace corvane
