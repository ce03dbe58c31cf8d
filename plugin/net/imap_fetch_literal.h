// Locating the literal that a FETCH response announces for one message. The size the
// server announces is bad input: callers take only what the response really holds.
#pragma once

#include <cstdint>

namespace corvane {

struct FetchLiteral {
  int64_t line_start;  // where the FETCH line begins
  int64_t offset;      // first byte after that line: where the literal begins
  int64_t announced;   // size the server announced, -1 when the line announces none
  bool malformed;      // the line ends with a literal whose size makes no sense ("{-5}")
  int64_t arrived;     // bytes of the literal present in the response (0..announced)
};

// The first line of the response, outside literals, whose tokens are "*", the message
// number and FETCH (in any case), with what it announces. False when there is none.
bool FindFetchLiteral(const char* response, int64_t used, long number, FetchLiteral* found);

}  // namespace corvane
