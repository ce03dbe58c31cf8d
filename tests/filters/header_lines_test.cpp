#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/filters/header_lines.h"

namespace corvane {
namespace {

std::vector<std::string> Lines(const char* text, bool lower_case = false) {
  HeaderLines walker(text, lower_case);
  std::vector<std::string> lines;
  while (const char* line = walker.Next()) lines.push_back(line);
  return lines;
}

using LineList = std::vector<std::string>;

TEST(HeaderLinesTest, CompleteLinesWithContinuationsJoined) {
  struct Case {
    const char* text;
    LineList lines;
  } cases[] = {
      {"From: a\r\nSubject: b\r\n\r\n", {"From: a", "Subject: b"}},
      // The continuation keeps the blank that began it; the CR LF before it goes.
      {"Subject: a very\r\n long\r\n\tlist\r\nFrom: x\r\n", {"Subject: a very long\tlist", "From: x"}},
      // The last line counts only when its CR LF arrived.
      {"From: a\r\nSubject: b", {"From: a"}},
      {"From: a\r\nSubject: b\r\n continued", {"From: a"}},
      // The empty line ends the header; a server's closing lines after it are no header.
      {"From: a\r\n\r\n)\r\nCVL5 OK FETCH completed\r\n", {"From: a"}},
      // Bare LF and a lone CR are characters of the line, not line ends.
      {"A: 1\nB: 2\r\nC: 3\r\r\n", {"A: 1\nB: 2", "C: 3\r"}},
      {"", {}},
      {"\r\n", {}},
      {" starts with a blank\r\n", {" starts with a blank"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
}

TEST(HeaderLinesTest, LowersAsciiLettersOnly) {
  EXPECT_EQ(Lines("Subject: OFFER \x8F\r\n", true), LineList{"subject: offer \x8F"});
  EXPECT_EQ(Lines("Subject: OFFER\r\n", false), LineList{"Subject: OFFER"});
}

}  // namespace
}  // namespace corvane
