#include "plugin/net/imap_fetch_literal.h"

#include <cstring>

#include "plugin/net/imap_response_lines.h"
#include "plugin/net/imap_response_scan.h"
#include "plugin/shell/text.h"

namespace corvane {
namespace {

// True when text is exactly the decimal number.
bool IsNumber(const char* text, long number) {
  if (*text == '\0' || number < 0) return false;
  long value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    if (value > (number - (*text - '0')) / 10) return false;  // already larger
    value = value * 10 + (*text - '0');
  }
  return value == number;
}

bool IsFetchLineOf(const char* response, const ResponseLine& line, long number) {
  char text[kImapTextSize];
  char token[kImapTextSize];
  CopyLineText(response, line, text, sizeof text);
  if (!TakeToken(text, 0, token, sizeof token) || token[0] != '*' || token[1] != '\0') {
    return false;
  }
  if (!TakeToken(text, 1, token, sizeof token) || !IsNumber(token, number)) return false;
  if (!TakeToken(text, 2, token, sizeof token)) return false;
  UpperAscii(token);
  return strcmp(token, "FETCH") == 0;
}

}  // namespace

bool FindFetchLiteral(const char* response, int64_t used, long number, FetchLiteral* found) {
  ResponseLine line;
  int64_t offset = 0;
  while (LineAt(response, used, offset, &line)) {
    int64_t literal = -1;
    const LiteralSize kind = ReadLiteralSize(response + line.start, line.end - line.start, &literal);
    const bool announces = kind == LiteralSize::kAnnounced;
    const int64_t next = line.start + line.length;
    if (IsFetchLineOf(response, line, number)) {
      found->line_start = line.start;
      found->offset = next;
      found->announced = announces ? literal : -1;
      found->malformed = kind == LiteralSize::kMalformed;
      const int64_t present = used - next;
      found->arrived = !announces ? 0 : (present < literal ? present : literal);
      return true;
    }
    // The text of a literal is never taken for a line of the response.
    offset = next;
    if (announces) offset = literal > used - next ? used : next + literal;
  }
  return false;
}

}  // namespace corvane
