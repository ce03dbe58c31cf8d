/*
 * Helpers for received bytes and outgoing commands. The scanners take an explicit end and never
 * look for a terminating zero, as a reply may hold any byte, zeros included.
 */
#include "plugin/net/protocol_text.h"

#include <cstdarg>
#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

const char* FindBytes(const char* bytes, size_t length, const char* needle, size_t needle_length) {
  // memmem, unlike strstr, searches past zero bytes.
  return static_cast<const char*>(memmem(bytes, length, needle, needle_length));
}

const char* SkipToBlank(const char* p, const char* end) {
  while (p < end && *p != ' ' && *p != '\t') ++p;
  return p;
}

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

long long ScanNumber(const char* p, const char* end, const char** digits_end) {
  constexpr long long kLimit = 1000000000000000LL;
  long long value = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    // Digits beyond the limit are still consumed: "99999999999999999" gives 10^15, with digits_end
    // after every digit.
    if (value < kLimit) value = value * 10 + (*p - '0');
    // The step that crosses the limit, e.g. 10^14 * 10 + 5, is clamped back to 10^15.
    if (value > kLimit) value = kLimit;
    ++p;
  }
  if (digits_end != nullptr) *digits_end = p;
  return value;
}

bool HasLineBreak(const char* text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; }

bool FormatCommand(char* dst, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t length = FormatTextV(dst, capacity, format, args);
  va_end(args);
  // A text that fills the capacity to the brim may have been cut: taken as too long.
  if (length >= 2 && length + 1 < capacity && dst[length - 2] == '\r' && dst[length - 1] == '\n') return true;
  if (capacity > 0) dst[0] = '\0';
  return false;
}

}  // namespace corvane
