/*
 * Finds the lines of a response by offset or by index, and cuts tokens out of a line's text.
 * LineAt searches with memchr over the used length, so a zero byte inside the data does not end a
 * line there. FindLine starts each step at the previous line's start plus its length. CopyLineText
 * and TakeToken copy into fixed buffers, always zero-terminated and cut to capacity.
 */
#include "plugin/net/imap_response_lines.h"

#include <cstring>

namespace corvane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }

}  // namespace

bool LineAt(const char* response, int64_t used, int64_t offset, ResponseLine* line) {
  if (response == nullptr || offset < 0 || offset >= used) return false;
  line->start = offset;
  // A line ends at its LF; the CR before it, when there is one, belongs to the end.
  const void* lf = memchr(response + offset, '\n', static_cast<size_t>(used - offset));
  if (lf == nullptr) {
    line->end = used;
    line->length = used - offset;
    return true;
  }
  const int64_t at = static_cast<const char*>(lf) - response;
  // Example: "A1 OK\r\n" at offset 0 has its LF at 6, so end is 5 (the CR), length is 7, and the
  // next line starts at 7.
  line->end = at > offset && response[at - 1] == '\r' ? at - 1 : at;
  line->length = at + 1 - offset;
  return true;
}

bool FindLine(const char* response, int64_t used, int index, ResponseLine* line) {
  // Each call walks from the start, so finding line n costs the bytes of the first n lines.
  if (index < 0 || !LineAt(response, used, 0, line)) return false;
  for (int i = 0; i < index; ++i) {
    if (!LineAt(response, used, line->start + line->length, line)) return false;
  }
  return true;
}

void CopyLineText(const char* response, const ResponseLine& line, char* text, size_t capacity) {
  if (capacity == 0) return;
  int64_t at = line.start;
  while (at < line.end && IsBlank(response[at])) ++at;
  size_t copied = 0;
  // copied + 1 < capacity keeps room for the terminating zero; a zero byte before line.end also
  // stops the copy.
  while (at < line.end && copied + 1 < capacity && !EndsLine(response[at])) {
    text[copied++] = response[at++];
  }
  text[copied] = '\0';
}

bool TakeToken(const char* line, int index, char* token, size_t capacity) {
  if (capacity == 0) return false;
  token[0] = '\0';
  const char* at = line;
  while (IsBlank(*at)) ++at;
  for (int passed = 0; passed < index; ++passed) {
    // A parenthesized or quoted token is skipped as a whole, so blanks inside it do not split
    // tokens.
    if (*at == '(' || *at == '"') {
      const char close = *at == '(' ? ')' : '"';
      ++at;
      while (!EndsLine(*at) && *at != close) ++at;
      if (EndsLine(*at)) break;  // unclosed: what follows is the end of the line
      ++at;
    } else {
      while (!EndsLine(*at) && !IsBlank(*at)) ++at;
      // A plain token that reaches the line end has nothing after it, so the asked index does not
      // exist.
      if (EndsLine(*at)) return false;
    }
    while (IsBlank(*at)) ++at;
  }

  const char* from = at;
  const char* to = at;
  if (*at == '(') {
    from = to = at + 1;
    while (!EndsLine(*to) && *to != ')') ++to;
  } else if (*at == '"') {
    to = at + 1;
    while (!EndsLine(*to) && *to != '"') ++to;
    if (*to == '"') ++to;
  } else {
    while (!EndsLine(*to) && !IsBlank(*to)) ++to;
  }
  size_t length = static_cast<size_t>(to - from);
  if (length >= capacity) length = capacity - 1;
  memcpy(token, from, length);
  token[length] = '\0';
  // An empty token still counts as found when it did not start at the line end: "()" gives "" and
  // true.
  return length > 0 || !EndsLine(*at);
}

void UnquoteText(char* text) {
  auto is_quote = [](char c) { return c == '"' || c == '\''; };
  size_t length = strlen(text);
  size_t first = 0;
  while (first < length && is_quote(text[first])) ++first;
  while (length > first && is_quote(text[length - 1])) --length;
  // Example: "'abc\"" becomes abc; a text made only of quotes becomes empty, because first passes
  // every byte and length cannot drop below it.
  memmove(text, text + first, length - first);
  text[length - first] = '\0';
}

}  // namespace corvane
