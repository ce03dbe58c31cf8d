#include "plugin/filters/pattern_match.h"

#include <cstring>

namespace corvane {

bool MatchFixed(const char* line, const char* piece, size_t piece_length, bool prefix_allowed) {
  size_t i = 0;
  for (; i < piece_length; ++i) {
    if (line[i] == '\0') return false;
    if (piece[i] != '?' && piece[i] != line[i]) return false;
  }
  return prefix_allowed || line[i] == '\0';
}

// The pieces between the stars have fixed lengths, so each middle piece can take the
// leftmost place where it fits and the last piece must end the line. That keeps a
// match linear in the line for every piece: trying every split of the line for every
// star instead would let a long header line and a pattern of many stars hang the
// panel.
bool MatchPattern(const char* line, const char* pattern) {
  const char* star = std::strchr(pattern, '*');
  if (star == nullptr) return MatchFixed(line, pattern, std::strlen(pattern), false);
  size_t head = static_cast<size_t>(star - pattern);
  if (!MatchFixed(line, pattern, head, true)) return false;
  const size_t line_length = std::strlen(line);
  size_t at = head;
  const char* rest = star;
  for (;;) {
    size_t run = 0;
    while (rest[run] == '*') ++run;
    const char* piece = rest + run;
    if (*piece == '\0') return run == 1 || at < line_length;
    const char* next_star = std::strchr(piece, '*');
    if (next_star == nullptr) {
      size_t piece_length = std::strlen(piece);
      if (line_length < at + piece_length) return false;
      return MatchFixed(line + line_length - piece_length, piece, piece_length, false);
    }
    size_t piece_length = static_cast<size_t>(next_star - piece);
    size_t place = at;
    while (place + piece_length <= line_length && !MatchFixed(line + place, piece, piece_length, true)) ++place;
    if (place + piece_length > line_length) return false;
    at = place + piece_length;
    rest = next_star;
  }
}

}  // namespace corvane
