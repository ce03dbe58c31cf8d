/*
 * Derives the file names written in attachment headers: the part after the last "/", and a copy
 * with quotes, backslashes and control bytes replaced by "_".
 */
#include "plugin/compose/file_names.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

void QuotableFileName(const char* name, char* out, size_t capacity) {
  if (capacity == 0) return;
  out[0] = '\0';
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
    const bool unsafe = *p == '"' || *p == '\\' || *p < 0x20 || *p == 0x7F;
    // Copying stops at the first character AppendChar refuses, so a long name is cut.
    if (!AppendChar(out, capacity, unsafe ? '_' : static_cast<char>(*p))) break;
  }
}

}  // namespace corvane
