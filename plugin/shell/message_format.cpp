#include "plugin/shell/message_format.h"

#include <cstdarg>
#include <cstring>

#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Reads the next conversion of a pattern from *p on: its length modifiers and kind
// (e.g. "ld"), into `kind`. Gives 1 for a conversion, 0 at the end of the pattern and
// -1 for one that is never allowed from a file.
int NextConversion(const char*& p, char* kind, size_t capacity) {
  while (*p != '\0') {
    if (*p++ != '%') continue;
    if (*p == '%') {
      ++p;
      continue;
    }
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    kind[0] = '\0';
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) AppendChar(kind, capacity, *p++);
    if (*p == '\0' || *p == '*' || *p == 'n' || std::strchr("diouxXcsfFeEgGaAp", *p) == nullptr) return -1;
    AppendChar(kind, capacity, *p++);
    return 1;
  }
  return 0;
}

}  // namespace

bool SameConversions(const char* pattern, const char* reference) {
  const char* a = pattern;
  const char* b = reference;
  for (;;) {
    char kind_a[8], kind_b[8];
    int found_a = NextConversion(a, kind_a, sizeof(kind_a));
    int found_b = NextConversion(b, kind_b, sizeof(kind_b));
    if (found_a < 0 || found_b < 0 || found_a != found_b) return false;
    if (found_a == 0) return true;
    if (std::strcmp(kind_a, kind_b) != 0) return false;
  }
}

size_t FormatMsg(char* dst, size_t capacity, int n, const char* fallback, ...) {
  const char* pattern = Msg(n);
  if (!SameConversions(pattern, fallback)) pattern = fallback;
  va_list args;
  va_start(args, fallback);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  size_t length = FormatTextV(dst, capacity, pattern, args);
#pragma GCC diagnostic pop
  va_end(args);
  return length;
}

}  // namespace corvane
