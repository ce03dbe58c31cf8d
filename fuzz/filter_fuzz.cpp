// Filter files and the pattern matcher. The input is a filter file: its name and rules
// are read in both cases, and every rule's pattern is matched against every header
// line of the file itself. Each match is checked against a plain dynamic-programming
// matcher of the same wildcard rules, so a quick matcher that answers wrongly shows up
// as surely as one that crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "plugin/filters/filter_file.h"
#include "plugin/filters/header_lines.h"
#include "plugin/filters/pattern_match.h"

using corvane_fuzz::Require;

namespace {

// "*" any run, "?" one character; a run of two or more stars at the very end asks
// for at least one more character.
bool SlowMatch(const std::string& line, std::string pattern) {
  size_t stars = 0;
  while (stars < pattern.size() && pattern[pattern.size() - 1 - stars] == '*') ++stars;
  if (stars >= 2) pattern = pattern.substr(0, pattern.size() - stars) + "?*";
  const size_t n = line.size();
  std::vector<char> row(n + 1, 0), next(n + 1, 0);
  row[0] = 1;
  for (char p : pattern) {
    std::fill(next.begin(), next.end(), 0);
    for (size_t i = 0; i <= n; ++i) {
      if (p == '*') {
        next[i] = row[i] || (i > 0 && next[i - 1]);
      } else if (i > 0 && row[i - 1] && (p == '?' || p == line[i - 1])) {
        next[i] = 1;
      }
    }
    row.swap(next);
  }
  return row[n] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzHost();
  const std::string path = corvane_fuzz::WriteFuzzFile("filter.cvf", data, size);
  char name[corvane::kFilterNameSize];
  Require(corvane::ReadFilterName(path.c_str(), name) == 1 && std::strlen(name) < sizeof(name));

  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool match_case : {false, true}) {
    std::vector<corvane::FilterRule> rules;
    const int count = corvane::LoadFilterRules(path.c_str(), match_case, &rules);
    Require(count == static_cast<int>(rules.size()));
    int checked = 0;
    for (const std::string& line : corvane::HeaderLinesOf(text.c_str(), !match_case)) {
      if (checked >= 64) break;
      for (const corvane::FilterRule& rule : rules) {
        Require(std::strlen(rule.Pattern) < corvane::kFilterPatternSize);
        Require(corvane::MatchPattern(line.c_str(), rule.Pattern) == SlowMatch(line.c_str(), rule.Pattern));
        if (++checked >= 64) break;
      }
    }
  }

  // The first line as a pattern for the rest of the text, as a typed pattern is used.
  const std::string terminated = text.c_str();
  const size_t cut = terminated.find('\n');
  if (cut != std::string::npos && terminated.size() - cut < 4096) {
    const std::string pattern = terminated.substr(0, cut);
    const std::string line = terminated.substr(cut + 1);
    Require(corvane::MatchPattern(line.c_str(), pattern.c_str()) == SlowMatch(line, pattern));
  }
  return 0;
}
