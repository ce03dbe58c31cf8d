#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plugin/filters/pattern_match.h"

namespace corvane {
namespace {

TEST(MatchPatternTest, WholeLineWithStarsAndQuestionMarks) {
  struct Case {
    const char* line;
    const char* pattern;
    bool match;
  } cases[] = {
      {"subject: special offer today", "subject:*offer*", true},
      {"subject: offer", "subject:*offer*", true},
      {"subject:offer", "subject:*offer*", true},
      {"subject: offe", "subject:*offer*", false},
      {"x-subject: offer", "subject:*offer*", false},  // the whole line must match
      {"from:x", "from:?", true},
      {"from: x", "from:?", false},
      {"from:", "from:?", false},
      {"a", "a*", true},
      {"a", "a**", false},   // a run of stars at the end wants one more character
      {"ab", "a**", true},
      {"ab", "a**b", true},  // inside a pattern the run is one star
      {"", "*", true},
      {"", "**", false},
      {"", "", true},
      {"a", "", false},
      {"abc", "abc", true},
      {"abcd", "abc", false},
      {"abc", "abcd", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"aXbXc", "*b*c", true},
      {"aXbXc", "*c*b", false},
      {"abab", "*ab", true},  // the last piece ends the line, not its first place
      {"to: a@x.ru, b@y.com", "to:*@*.ru*", true},
      {"to: a@x.com, b@y.ru", "to:*@*.ru", true},
      {"to: a@x.com, b@y.ru", "to:*@*.com", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchPattern(c.line, c.pattern), c.match) << "line \"" << c.line << "\" pattern \"" << c.pattern << "\"";
  }
}

TEST(MatchFixedTest, PrefixOrWholeLine) {
  EXPECT_TRUE(MatchFixed("abc", "a?c", 3, false));
  EXPECT_TRUE(MatchFixed("abcd", "a?c", 3, true));
  EXPECT_FALSE(MatchFixed("abcd", "a?c", 3, false));
  EXPECT_FALSE(MatchFixed("ab", "a?c", 3, true));  // the line ends before the piece
  EXPECT_TRUE(MatchFixed("abc", "a*", 1, true));    // only the counted characters
}

// The matcher's rule, written out as plainly as it reads: the part before the first
// star must start the line, a star at the end takes the rest, otherwise the rest of
// the pattern is tried on each non-empty remainder of the line.
bool ReferenceMatch(const std::string& line, const std::string& pattern) {
  size_t star = pattern.find('*');
  auto fixed = [](const std::string& l, const std::string& piece, bool prefix) {
    if (l.size() < piece.size()) return false;
    for (size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] != '?' && piece[i] != l[i]) return false;
    }
    return prefix || l.size() == piece.size();
  };
  if (star == std::string::npos) return fixed(line, pattern, false);
  if (!fixed(line, pattern.substr(0, star), true)) return false;
  if (star + 1 == pattern.size()) return true;
  for (size_t start = star; start < line.size(); ++start) {
    if (ReferenceMatch(line.substr(start), pattern.substr(star + 1))) return true;
  }
  return false;
}

TEST(MatchPatternTest, AgreesWithTheRuleOnEveryShortLineAndPattern) {
  const char alphabet[] = {'a', 'b'};
  const char pattern_alphabet[] = {'a', 'b', '?', '*'};
  std::vector<std::string> lines{""};
  for (size_t begin = 0, length = 1; length <= 5; ++length) {
    size_t end = lines.size();
    for (size_t i = begin; i < end; ++i) {
      for (char c : alphabet) lines.push_back(lines[i] + c);
    }
    begin = end;
  }
  std::vector<std::string> patterns{""};
  for (size_t begin = 0, length = 1; length <= 5; ++length) {
    size_t end = patterns.size();
    for (size_t i = begin; i < end; ++i) {
      for (char c : pattern_alphabet) patterns.push_back(patterns[i] + c);
    }
    begin = end;
  }
  int mismatches = 0;
  for (const std::string& pattern : patterns) {
    for (const std::string& line : lines) {
      if (MatchPattern(line.c_str(), pattern.c_str()) != ReferenceMatch(line, pattern)) {
        if (++mismatches <= 10) ADD_FAILURE() << "line \"" << line << "\" pattern \"" << pattern << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A long header line and a pattern of many stars that never matches: trying every
// split of the line for every star would not finish.
TEST(MatchPatternTest, ManyStarsOnALongLineFinish) {
  std::string line(20000, 'a');
  EXPECT_FALSE(MatchPattern(line.c_str(), "*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchPattern((line + "b").c_str(), "*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace corvane
