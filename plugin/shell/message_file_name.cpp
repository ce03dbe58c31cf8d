#include "plugin/shell/message_file_name.h"

#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

void MessageFileName(char* name, size_t capacity, long number) {
  // A padding beyond any real message number only makes names longer; it is kept
  // within what a file name can hold.
  int digits = LeadZero < 0 ? 0 : (LeadZero > 200 ? 200 : LeadZero);
  bool extension = Extension[0] != '\0';
  if (digits == 0) {
    if (extension) {
      FormatText(name, capacity, "%ld.%s", number, Extension);
    } else {
      FormatText(name, capacity, "%ld", number);
    }
  } else if (extension) {
    FormatText(name, capacity, "%0*ld.%s", digits, number, Extension);
  } else {
    FormatText(name, capacity, "%0*ld", digits, number);
  }
}

long MessageNumberOf(const char* file_name) {
  long value = 0;
  for (const char* p = file_name; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 0x7FFFFFFFL) return 0;  // no server numbers its messages that far
  }
  return value;
}

}  // namespace corvane
