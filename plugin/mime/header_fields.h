// The fields of a header block as GMime reads them, in order, for matching them
// against what a person typed: the encoded words of every value decoded, so a
// pattern finds a Subject however the sender encoded it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A block beyond this many fields is read only up to it.
inline constexpr size_t kMimeMaxHeaderFields = 1000;

struct HeaderField {
  // "Name:", the blanks that followed the colon, and the value unfolded.
  std::string line;
  // The value decoded (RFC 2047) to UTF-8, cut to kMimeMaxHeaderBytes. False for a
  // value of raw 8-bit bytes that are not UTF-8: its set is unknown, so it is kept as
  // it stood rather than guessed.
  bool utf8 = true;
};

std::vector<HeaderField> DecodedHeaderFields(std::string_view block);

}  // namespace corvane
