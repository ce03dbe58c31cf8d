/*
 * Builds zero-terminated command text in place: each helper finds the current end of dst, appends,
 * and either succeeds whole or leaves dst as it was.
 */
#include "plugin/net/imap_arguments.h"

#include <cstring>

namespace corvane {

bool AppendQuoted(char* dst, size_t capacity, const char* text, size_t length) {
  if (capacity == 0) return false;
  const size_t used = strnlen(dst, capacity - 1);
  size_t at = used;
  auto put = [&](char c) {
    // One byte always stays free for the terminating zero; e.g. a"b becomes "a\"b", six bytes plus
    // the zero.
    if (at + 1 >= capacity) return false;
    dst[at++] = c;
    return true;
  };
  bool fits = put('"');
  for (size_t i = 0; fits && i < length; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '\0') {
      fits = false;
      break;
    }
    if (c == '"' || c == '\\') fits = put('\\');
    if (fits) fits = put(c);
  }
  if (fits) fits = put('"');
  // On failure the zero goes back at the old length, undoing whatever part was written.
  dst[fits ? at : used] = '\0';
  return fits;
}

bool AppendQuoted(char* dst, size_t capacity, const char* text) {
  return AppendQuoted(dst, capacity, text, strlen(text));
}

bool AppendVerbatim(char* dst, size_t capacity, const char* text) {
  if (capacity == 0) return false;
  const size_t used = strnlen(dst, capacity - 1);
  const size_t length = strlen(text);
  // The +1 is the zero, which memcpy copies along with the text.
  if (strpbrk(text, "\r\n") != nullptr || used + length + 1 > capacity) return false;
  memcpy(dst + used, text, length + 1);
  return true;
}

bool IsDecimalNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

}  // namespace corvane
