#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/filters/header_lines.h"
#include "tests/support/code_page_scope.h"

namespace corvane {
namespace {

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
      // What stood between the colon and the value stays, so "From:?" tells them apart.
      {"From:C\r\nTo:  two\r\n", {"From:C", "To:  two"}},
      // Every field in its order, the content fields among them.
      {"Content-Type: text/plain\r\nSubject: s\r\nSubject: t\r\n", {"Content-Type: text/plain", "Subject: s", "Subject: t"}},
      {"", {}},
      {"\r\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderLinesOf(c.text, false), c.lines) << c.text;
}

TEST(HeaderLinesTest, EncodedWordsAreDecodedIntoTheConsolePage) {
  const char* header =
      "From: =?utf-8?q?J=C3=B6rg_M=C3=BCller?= <jm@example.org>\r\n"
      "Subject: =?koi8-r?b?8NLJ18XU?= =?utf-8?q?caf=C3=A9?=\r\n"
      "X-Count: =?utf-8?b?T0ZGRVI=?=\r\n\r\n";
  {
    corvane_test::ScopedCodePage page(65001);
    EXPECT_EQ(HeaderLinesOf(header, false),
              (LineList{"From: Jörg Müller <jm@example.org>", "Subject: Приветcafé", "X-Count: OFFER"}));
    // Lowering touches A to Z only; the decoded Cyrillic stays as it is.
    EXPECT_EQ(HeaderLinesOf(header, true)[1], "subject: Приветcafé");
  }
  {
    corvane_test::ScopedCodePage page(866);
    // "Привет" in CP866; characters the set lacks become '?'.
    EXPECT_EQ(HeaderLinesOf(header, false)[1], "Subject: \x8F\xE0\xA8\xA2\xA5\xE2" "caf?");
  }
}

TEST(HeaderLinesTest, RawEightBitValuesStayAsTheyStood) {
  // Undeclared bytes in an unknown set (here CP866) match a pattern typed in that set.
  for (int page : {866, 65001}) {
    corvane_test::ScopedCodePage scope(page);
    EXPECT_EQ(HeaderLinesOf("Subject: \x8F\xE0\xA8\r\n b\r\n", false), LineList{"Subject: \x8F\xE0\xA8 b"});
  }
}

TEST(HeaderLinesTest, LowersAsciiLettersOnly) {
  EXPECT_EQ(HeaderLinesOf("Subject: OFFER \x8F\r\n", true), LineList{"subject: offer \x8F"});
  EXPECT_EQ(HeaderLinesOf("Subject: OFFER\r\n", true), LineList{"subject: offer"});
  EXPECT_EQ(HeaderLinesOf("Subject: OFFER\r\n", false), LineList{"Subject: OFFER"});
}

TEST(HeaderLinesTest, CompleteLengthEndsAfterTheLastCompleteLine) {
  struct Case {
    const char* text;
    size_t length;
  } cases[] = {
      {"A: 1\r\nB: 2", 6}, {"A: 1\r\n b", 0}, {"A: 1\r\n b\r\n", 10}, {"A: 1\r\n\r\nB: 2\r\n", 6}, {"", 0}, {"no end", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteHeaderLength(c.text), c.length) << c.text;
}

}  // namespace
}  // namespace corvane
