/*
 * Finds, in a raw response buffer, the untagged FETCH line of one message number and the literal
 * that line announces. FindFetchLiteral steps line by line and asks ReadLiteralSize whether each
 * line ends with a literal size. It then jumps over that many bytes, so literal content is never
 * matched as a line. IsFetchLineOf does the token match, and every offset returned counts from the
 * start of the buffer.
 */
#include "plugin/net/imap_fetch_literal.h"

#include <cstring>

#include "plugin/net/imap_response_scan.h"
#include "plugin/shell/text.h"

namespace corvane {
namespace {

// The line [at, end) begins "* <number> FETCH" (FETCH in any case, blanks before).
bool IsFetchLineOf(const char* at, const char* end, long number) {
  auto blanks = [&] {
    const char* from = at;
    while (at < end && (*at == ' ' || *at == '\t')) ++at;
    return at > from;
  };
  blanks();
  if (at >= end || *at != '*') return false;
  ++at;
  if (!blanks()) return false;
  long value = 0;
  const char* digits = at;
  while (at < end && *at >= '0' && *at <= '9') {
    // Stops before value * 10 + digit could pass number, which also prevents overflow; for number
    // 42 and digits "425", at value 42 the bound (42 - 5) / 10 is 3, so it returns false.
    if (value > (number - (*at - '0')) / 10) return false;  // already larger
    value = value * 10 + (*at - '0');
    ++at;
  }
  // Needs at least one digit, an exact match and a blank before FETCH.
  if (at == digits || value != number || !blanks()) return false;
  if (end - at < 5 || CompareNoCaseN(at, "FETCH", 5) != 0) return false;
  at += 5;
  // FETCH must end the line or be followed by a space or '(' so a longer word is rejected.
  return at == end || *at == ' ' || *at == '(';
}

}  // namespace

bool FindFetchLiteral(const char* response, int64_t used, long number, FetchLiteral* found) {
  int64_t offset = 0;
  while (response != nullptr && offset < used) {
    const void* lf = memchr(response + offset, '\n', static_cast<size_t>(used - offset));
    const int64_t lf_at = lf == nullptr ? used : static_cast<const char*>(lf) - response;
    // A CR directly before the LF is left out of the line, but only when it lies inside this line.
    const int64_t end = lf_at > offset && lf_at < used && response[lf_at - 1] == '\r' ? lf_at - 1 : lf_at;
    const int64_t next = lf == nullptr ? used : lf_at + 1;
    int64_t literal = -1;
    const LiteralSize kind = ReadLiteralSize(response + offset, end - offset, &literal);
    const bool announces = kind == LiteralSize::kAnnounced;
    if (IsFetchLineOf(response + offset, response + end, number)) {
      found->line_start = offset;
      found->offset = next;
      found->announced = announces ? literal : -1;
      found->malformed = kind == LiteralSize::kMalformed;
      const int64_t present = used - next;
      // Clamped to the bytes actually present; an announced 100 with 30 bytes after the line gives
      // 30.
      found->arrived = !announces ? 0 : (present < literal ? present : literal);
      return true;
    }
    // The text of a literal is never taken for a line of the response.
    offset = next;
    // A literal longer than the rest of the buffer ends the scan at used.
    if (announces) offset = literal > used - next ? used : next + literal;
  }
  return false;
}

}  // namespace corvane
