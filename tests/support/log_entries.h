// Reading session logs in tests: each "HH:MM:SS " stamp that begins a line becomes
// "|", so a whole log compares as one text with every entry's own line ends.
#pragma once

#include <string>

namespace corvane_test {

inline std::string LogEntries(const std::string& log) {
  auto digit = [&](size_t p) { return log[p] >= '0' && log[p] <= '9'; };
  auto stamp_at = [&](size_t p) {
    return p + 9 <= log.size() && digit(p) && digit(p + 1) && log[p + 2] == ':' && digit(p + 3) && digit(p + 4) &&
           log[p + 5] == ':' && digit(p + 6) && digit(p + 7) && log[p + 8] == ' ';
  };
  std::string entries;
  bool line_start = true;
  for (size_t i = 0; i < log.size();) {
    if (line_start && stamp_at(i)) {
      entries += '|';
      i += 9;
      line_start = false;
      continue;
    }
    entries += log[i];
    line_start = log[i] == '\n';
    ++i;
  }
  return entries;
}

}  // namespace corvane_test
