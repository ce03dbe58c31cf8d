/*
 * Tests GetHeaderField, which looks up a header field in a block of header lines and copies its
 * value into a buffer of a given capacity. It returns 0 when found and 1 when not. Three table-
 * and value-driven tests cover the lookup rules: a match only at a line start in any letter case,
 * leading blanks and tabs skipped, continuation lines joined with their white space, a blank line
 * ending the header, and the value cut to its capacity.
 */
#include "plugin/compose/header_field.h"

#include <string>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Every buffer starts as "old", so the empty expected value in the cases that return 1 shows that
// the buffer is cleared even when nothing is found.
TEST(HeaderFieldTest, FindsTheFieldAtALineStartInAnyCase) {
  struct Case {
    std::string block;
    const char* name;
    int result;
    std::string value;
  } cases[] = {
      {"Subject: first\r\nFrom: a@b\r\n", "Subject:", 0, "first"},
      {"From: a@b\r\nSUBJECT:  \t Mixed Case Kept\r\nTo: c@d\r\n", "subject:", 0, "Mixed Case Kept"},
      {"From: a@b\nsubject: bare line feeds\nTo: c\n", "Subject:", 0, "bare line feeds"},
      {"X-Subject: not this\r\nFrom: a@b\r\n", "Subject:", 1, ""},
      {"X-Subject: no\r\nSubject: yes\r\n", "Subject:", 0, "yes"},
      {"From: a@b (Subject: inside)\r\n", "Subject:", 1, ""},
      {"From: a@b\r\n", "Subject:", 1, ""},
      {"", "Subject:", 1, ""},
      {"Subject:\r\nFrom: a@b\r\n", "Subject:", 0, ""},
      {"Subject: no line end", "Subject:", 0, "no line end"},
  };
  for (const Case& c : cases) {
    char value[100] = "old";
    EXPECT_EQ(GetHeaderField(c.block.c_str(), c.name, value, sizeof(value)), c.result) << c.block;
    EXPECT_EQ(std::string(value), c.value) << c.block;
  }
}

TEST(HeaderFieldTest, JoinsContinuationLinesWithTheirWhiteSpace) {
  struct Case {
    std::string block, value;
  } cases[] = {
      {"Subject: one\r\n\ttwo\r\n  three\r\nFrom: a\r\n", "one\ttwo  three"},
      {"Subject: one\n\ttwo\nFrom: a\n", "one\ttwo"},
      {"Content-Type: text/plain;\r\n\tcharset=\"koi8-r\"\r\n", "text/plain;\tcharset=\"koi8-r\""},
      // The blank line ends the header: an indented body line does not continue it.
      {"Subject: last\r\n\r\n  indented body\r\n", "last"},
  };
  for (const Case& c : cases) {
    // rfind with position 0 is a starts-with test: the field to ask for is the one each block
    // begins with.
    const char* name = c.block.rfind("Subject:", 0) == 0 ? "Subject:" : "Content-Type:";
    char value[100];
    EXPECT_EQ(GetHeaderField(c.block.c_str(), name, value, sizeof(value)), 0) << c.block;
    EXPECT_EQ(std::string(value), c.value) << c.block;
  }
}

// Capacity 11 is passed for a 12-byte buffer, so the '#' in the last byte shows nothing is written
// past the capacity. The 10 characters "Tue, 14 Ma" plus the terminator fill exactly 11 bytes, and
// capacity 1 leaves room for the terminator alone.
TEST(HeaderFieldTest, ValueIsCutToItsCapacity) {
  const std::string block = "Date: Tue, 14 Mar 2023 08:05:09 +0100\r\n\tcontinued\r\n";
  char value[12];
  value[11] = '#';
  EXPECT_EQ(GetHeaderField(block.c_str(), "Date:", value, 11), 0);
  EXPECT_STREQ(value, "Tue, 14 Ma");
  EXPECT_EQ(value[11], '#');
  EXPECT_EQ(GetHeaderField(block.c_str(), "Date:", value, 1), 0);
  EXPECT_STREQ(value, "");
}

}  // namespace
}  // namespace corvane
