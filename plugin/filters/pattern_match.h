// Wildcard patterns matched against whole header lines: "*" stands for any run of
// characters, "?" for exactly one, every other character for itself. Case is the
// caller's business: both texts are compared byte for byte.
#pragma once

#include <cstddef>

namespace corvane {

// Compares `line` with the first `piece_length` characters of `piece`, "?" accepting
// any character. When the piece is used up it is a match if the line is used up too,
// or if a prefix is all that is asked for.
bool MatchFixed(const char* line, const char* piece, size_t piece_length, bool prefix_allowed);

// True when the pattern matches the whole line. A run of two or more "*" at the end
// of a pattern asks for at least one more character: "a**" does not match "a", while
// "a*" does. Inside a pattern such a run counts as one "*".
bool MatchPattern(const char* line, const char* pattern);

}  // namespace corvane
