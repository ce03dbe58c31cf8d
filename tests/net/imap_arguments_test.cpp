/*
 * Checks the helpers that build IMAP command text in a fixed char buffer. AppendQuoted adds a
 * quoted string with quotes and backslashes escaped, and refuses CR, LF or NUL. AppendQuoted and
 * AppendVerbatim leave the buffer as it was when the argument would not fit. IsDecimalNumber
 * accepts only a plain run of digits.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plugin/net/imap_arguments.h"

namespace corvane {
namespace {

TEST(ImapArgumentsTest, QuotedStrings) {
  struct Case {
    std::string text;
    bool sendable;
    const char* quoted;
  } cases[] = {
      {"INBOX", true, "\"INBOX\""},
      {"", true, "\"\""},
      {"pass word", true, "\"pass word\""},
      {"say \"hi\"", true, "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", true, "\"C:\\\\dir\\\\\""},
      {"Ящик", true, "\"Ящик\""},
      {"a\rb", false, nullptr},
      {"a\nb", false, nullptr},
      {std::string("a\0b", 3), false, nullptr},
  };
  for (const Case& c : cases) {
    char command[64] = "LOGIN ";
    EXPECT_EQ(AppendQuoted(command, sizeof command, c.text.data(), c.text.size()), c.sendable)
        << c.text;
    // A refused text must leave the command exactly as it was, with no half-written argument
    // behind it.
    EXPECT_EQ(std::string(command), c.sendable ? std::string("LOGIN ") + c.quoted : "LOGIN ")
        << c.text;
  }
}

TEST(ImapArgumentsTest, WhatDoesNotFitIsRefusedWhole) {
  char command[12] = "SELECT ";
  EXPECT_FALSE(AppendQuoted(command, sizeof command, "abc"));  // needs 7 + 5 + NUL
  EXPECT_STREQ(command, "SELECT ");
  EXPECT_TRUE(AppendQuoted(command, sizeof command, "ab"));
  EXPECT_STREQ(command, "SELECT \"ab\"");

  char list[16] = "LIST ";
  // Both are refused. The first holds a line break. The second needs 5 + 11 + NUL = 17 bytes, and
  // the buffer has 16.
  EXPECT_FALSE(AppendVerbatim(list, sizeof list, "\"\" *\r\nX"));
  EXPECT_FALSE(AppendVerbatim(list, sizeof list, "0123456789a"));
  EXPECT_STREQ(list, "LIST ");
  EXPECT_TRUE(AppendVerbatim(list, sizeof list, "\"\" \"*\""));
  EXPECT_STREQ(list, "LIST \"\" \"*\"");
}

TEST(ImapArgumentsTest, DecimalNumbers) {
  EXPECT_TRUE(IsDecimalNumber("4711"));
  // Empty text, a range, trailing items, a sign and a line end are each refused.
  for (const char* bad : {"", "1:*", "12 +FLAGS", "-1", "1\r\n"}) {
    EXPECT_FALSE(IsDecimalNumber(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvane
