/*
 * Implements the bounded text helpers on strnlen, memmove and vsnprintf. The append forms find the
 * current end of dst and pass the rest of the capacity to the copy or format routine, so cutting
 * is decided in one place for each. On a UTF-8 console page a cut never leaves half a character.
 * ASCII-only case changes, comparisons and a leading-number parse sit beside them.
 */
#include "plugin/shell/text.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/code_page.h"
#include "platform/text_conversion.h"

namespace corvane {

size_t CopyTextN(char* dst, size_t capacity, const char* src, size_t n) {
  if (capacity == 0) return 0;
  size_t length = 0;
  if (src != nullptr) {
    // Reads no byte past the limit, as a byte-by-byte copy would; long texts (header
    // blocks of listings) are copied many times, so this is done in bulk.
    length = strnlen(src, n < capacity - 1 ? n : capacity - 1);
    // Cut short by the capacity: on the UTF-8 page never inside a character.
    if (length == capacity - 1 && n > length && src[length] != '\0' && platform::ConsoleIsUtf8()) {
      length = platform::Utf8CutLength(std::string_view(src, length + 1), length);
    }
    std::memmove(dst, src, length);
  }
  // A null src still leaves an empty, terminated text.
  dst[length] = '\0';
  return length;
}

size_t CopyText(char* dst, size_t capacity, const char* src) {
  return CopyTextN(dst, capacity, src, static_cast<size_t>(-1));
}

size_t AppendTextN(char* dst, size_t capacity, const char* src, size_t n) {
  if (capacity == 0) return 0;
  // strnlen bounds the scan: a dst with no NUL within capacity counts as full, and the copy then
  // gets a capacity of 1 and writes only the NUL.
  size_t used = strnlen(dst, capacity - 1);
  return used + CopyTextN(dst + used, capacity - used, src, n);
}

size_t AppendText(char* dst, size_t capacity, const char* src) {
  return AppendTextN(dst, capacity, src, static_cast<size_t>(-1));
}

bool AppendChar(char* dst, size_t capacity, char c) {
  if (capacity == 0) return false;
  size_t used = strnlen(dst, capacity - 1);
  // Room is needed for the byte and its NUL: with capacity 4 and "abc" present, 3 + 1 >= 4 fails.
  if (used + 1 >= capacity) return false;
  if (c == '\0') return true;
  dst[used] = c;
  dst[used + 1] = '\0';
  return true;
}

size_t FormatTextV(char* dst, size_t capacity, const char* format, va_list args) {
  if (capacity == 0) return 0;
  int written = vsnprintf(dst, capacity, format, args);
  if (written < 0) {
    dst[0] = '\0';
    return 0;
  }
  // vsnprintf gives the length the whole text needed, so a result at or past capacity means the
  // text was cut.
  if (static_cast<size_t>(written) < capacity) return static_cast<size_t>(written);
  // Cut short by the capacity: on the UTF-8 page a character cut in two is dropped.
  size_t length = capacity - 1;
  if (platform::ConsoleIsUtf8()) {
    size_t start = length;
    while (start > 0 && length - start < 3 && (static_cast<unsigned char>(dst[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const unsigned char lead = static_cast<unsigned char>(dst[start - 1]);
      const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      // Example: cut at 10 with lead 0xE2 at index 8 leaves 2 of its 3 bytes, so length becomes 8
      // and the partial character is dropped.
      if (lead >= 0xC0 && length - (start - 1) < need) length = start - 1;
    }
    // Without the UTF-8 page, vsnprintf's own NUL at capacity - 1 is kept.
    dst[length] = '\0';
  }
  return length;
}

size_t FormatText(char* dst, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t length = FormatTextV(dst, capacity, format, args);
  va_end(args);
  return length;
}

size_t AppendFormat(char* dst, size_t capacity, const char* format, ...) {
  if (capacity == 0) return 0;
  size_t used = strnlen(dst, capacity - 1);
  va_list args;
  va_start(args, format);
  size_t length = FormatTextV(dst + used, capacity - used, format, args);
  va_end(args);
  return used + length;
}

void LowerAscii(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

void UpperAscii(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

// Folding after the unsigned cast keeps bytes above 0x7F positive, so they order after ASCII.
static int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

int CompareNoCaseN(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int ca = FoldAscii(static_cast<unsigned char>(a[i]));
    int cb = FoldAscii(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
    // Matching NULs end the loop, so an n of size_t(-1) works as an unbounded compare.
    if (ca == 0) return 0;
  }
  return 0;
}

int CompareNoCase(const char* a, const char* b) {
  return CompareNoCaseN(a, b, static_cast<size_t>(-1));
}

const char* FindText(const char* haystack, const char* needle) {
  return strstr(haystack, needle);
}

long LeadingNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  long value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text - '0');
    if (value > 0x7FFFFFFFL) value = 0x7FFFFFFFL;
    ++text;
  }
  return value;
}

}  // namespace corvane
