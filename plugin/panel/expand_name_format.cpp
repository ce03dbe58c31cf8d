/*
 * ExpandNameFormat walks the pattern byte by byte, copying plain bytes and replacing each
 * recognized token with its column text, cut to the token's limit and to the room left;
 * CleanFileName then rewrites the whole result.
 */
#include "plugin/panel/expand_name_format.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/text_conversion.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// The value a token at `p` stands for, or null when no token starts there.
const char* TokenValue(const char* p, const char* sender, const char* subject, const char* date) {
  // Matches exactly five bytes, in any case; the closing "%" or ":N%" is consumed by the caller.
  if (CompareNoCaseN(p, "%from", 5) == 0) return sender;
  if (CompareNoCaseN(p, "%subj", 5) == 0) return subject;
  if (CompareNoCaseN(p, "%date", 5) == 0) return date;
  return nullptr;
}

// Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 characters survive cleaning.
char Replacement(unsigned char c) {
  switch (c) {
    case '/':
    case '\\':
    case '|':
      return '!';
    case '<':
      return '(';
    case '>':
      return ')';
    case ':':
    case '?':
    case '*':
      return '_';
    case '"':
      return '\'';
    default:
      return (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
  }
}

}  // namespace

void CleanFileName(char* name, size_t capacity) {
  // Runs over the pattern's own text as well, so "%from%/x" yields the sender followed by "!x".
  for (char* p = name; *p != '\0'; ++p) *p = Replacement(static_cast<unsigned char>(*p));
  // Names the file system reads as the folder itself or its parent.
  if (name[0] == '\0' || std::strcmp(name, ".") == 0) {
    CopyText(name, capacity, "_");
  } else if (std::strcmp(name, "..") == 0) {
    CopyText(name, capacity, "__");
  }
}

void ExpandNameFormat(const char* pattern, const char* sender, const char* subject, const char* date, char* name,
                      size_t capacity) {
  // With no room at all nothing is written, not even the terminator.
  if (capacity == 0) return;
  size_t length = 0;
  // One byte is kept back for the terminator.
  size_t left = capacity - 1;
  const char* p = pattern;
  while (*p != '\0' && left > 0) {
    // A "%" that starts no token is copied as it is, so "100%" stays "100%".
    const char* value = *p == '%' ? TokenValue(p, sender, subject, date) : nullptr;
    if (value == nullptr) {
      name[length++] = *p++;
      --left;
      continue;
    }
    p += 5;
    // No limit when the token is closed by "%" or by nothing; after "%fromX" the "X" is copied as
    // plain text.
    size_t limit = static_cast<size_t>(-1);
    if (*p == '%') {
      ++p;
    } else if (*p == ':') {
      ++p;
      limit = 0;
      while (*p >= '0' && *p <= '9') {
        // Stops growing at 100000 so a long digit run cannot overflow; ":20" gives 20.
        if (limit < 100000) limit = limit * 10 + static_cast<size_t>(*p - '0');
        ++p;
      }
      while (*p != '\0' && *p != '%') ++p;
      if (*p == '%') ++p;
    }
    // A value is cut by bytes, but never inside a character of the UTF-8 page.
    size_t take = strnlen(value, limit < left ? limit : left);
    // Under a UTF-8 console the cut moves back to the start of a character that would be split.
    if (platform::ConsoleIsUtf8()) take = platform::Utf8CutLength(std::string_view(value, strlen(value)), take);
    std::memcpy(name + length, value, take);
    length += take;
    left -= take;
  }
  // length never exceeds capacity - 1, so the terminator always fits.
  name[length] = '\0';
  CleanFileName(name, capacity);
}

}  // namespace corvane
