/*
 * Checks the readers of raw IMAP responses. TakeToken splits a line into words, quoted strings and
 * one level of parenthesised list. UnquoteText strips outer quotes. FindLine locates the n-th line
 * of a buffer, and CopyLineText copies it into a fixed text buffer. FindFetchLiteral finds the
 * literal on a given message's FETCH line and treats lines inside earlier literals as text. The
 * tests hold these to the same results for CRLF and bare LF line ends, and for lines longer than
 * the text buffer.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/net/imap_fetch_literal.h"
#include "plugin/net/imap_response_lines.h"
#include "plugin/shell/text.h"

namespace corvane {
namespace {

// All tokens of a line text, as TakeToken gives them one index after the other.
std::vector<std::string> Tokens(const char* line) {
  std::vector<std::string> tokens;
  char token[kImapTextSize];
  // Each index is counted from the line start. The first index that TakeToken refuses ends the
  // list.
  for (int j = 0; TakeToken(line, j, token, sizeof token); ++j) tokens.emplace_back(token);
  return tokens;
}

TEST(ResponseLinesTest, TokensOfLines) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"* LIST (\\HasNoChildren) \"/\" \"INBOX\"",
       {"*", "LIST", "\\HasNoChildren", "\"/\"", "\"INBOX\""}},
      {"* 5 FETCH (RFC822.SIZE 2345)", {"*", "5", "FETCH", "RFC822.SIZE 2345"}},
      {"RFC822.SIZE 2345", {"RFC822.SIZE", "2345"}},  // the list copied into Line
      {"* STATUS \"My Mail\" (MESSAGES 3 RECENT 0)",
       {"*", "STATUS", "\"My Mail\"", "MESSAGES 3 RECENT 0"}},
      {"  \t* OK  ready", {"*", "OK", "ready"}},
      {"* LIST () \"/\" x", {"*", "LIST", "", "\"/\"", "x"}},  // an empty list is a token
      {"* FLAGS (\\Seen \\Draft", {"*", "FLAGS", "\\Seen \\Draft"}},  // unclosed: the rest
      {"* x \"open quote", {"*", "x", "\"open quote"}},
      {"(a (b) c) d", {"a (b", "c)", "d"}},  // lists do not nest
      {"", {}},
      {"   ", {}},
  };
  // A list's token is its inside, without the parentheses, and an empty list gives an empty token.
  // An unclosed list or quote runs to the line end. The first ')' closes a list, so "(a (b) c)"
  // splits as shown.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

// Outer quotes are stripped, double or single, including one pair inside another. An unquoted or
// empty token stays as it is.
TEST(ResponseLinesTest, Unquote) {
  struct Case {
    const char* token;
    const char* unquoted;
  } cases[] = {{"\"INBOX\"", "INBOX"}, {"'x'", "x"}, {"\"'a\"b'\"", "a\"b"},
               {"\"\"\"", ""}, {"", ""}, {"plain", "plain"}};
  for (const Case& c : cases) {
    char token[kImapTextSize];
    CopyText(token, c.token);
    UnquoteText(token);
    EXPECT_STREQ(token, c.unquoted) << c.token;
  }
}

TEST(ResponseLinesTest, LinesOfAResponse) {
  const std::string response = "  * 2 EXISTS\r\n* 0 RECENT\r\nCVL3 OK done\r\n";
  ResponseLine line;
  char text[kImapTextSize];

  // Lines are counted from 0. Start and length cover the whole raw line, so one line's start +
  // length is where the next line begins.
  ASSERT_TRUE(FindLine(response.data(), response.size(), 0, &line));
  CopyLineText(response.data(), line, text, sizeof text);
  EXPECT_STREQ(text, "* 2 EXISTS");
  EXPECT_EQ(line.start, 0);
  EXPECT_EQ(line.length, 14);  // the leading blanks and the CRLF count

  ASSERT_TRUE(FindLine(response.data(), response.size(), 2, &line));
  CopyLineText(response.data(), line, text, sizeof text);
  EXPECT_STREQ(text, "CVL3 OK done");
  // The last line ends exactly at the buffer's end.
  EXPECT_EQ(line.start + line.length, static_cast<int64_t>(response.size()));
  // No third line, an empty buffer and a null buffer each give false.
  EXPECT_FALSE(FindLine(response.data(), response.size(), 3, &line));
  EXPECT_FALSE(FindLine(response.data(), 0, 0, &line));
  EXPECT_FALSE(FindLine(nullptr, 0, 0, &line));

  // A server that ends its lines with a bare LF has the same lines.
  const std::string bare = "* 2 EXISTS\n\n* 1 FETCH (X {2}\nab)\r\nCVL3 OK\n";
  std::vector<std::string> texts;
  // The empty line between two LFs counts as a line. FindLine does not skip the {2} literal, so
  // its bytes show up as the line "ab)".
  for (int i = 0; FindLine(bare.data(), bare.size(), i, &line); ++i) {
    CopyLineText(bare.data(), line, text, sizeof text);
    texts.emplace_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"* 2 EXISTS", "", "* 1 FETCH (X {2}", "ab)", "CVL3 OK"}));
  FetchLiteral literal;
  // The literal of message 1 starts right after the bare LF, and arrived counts both of its 2
  // announced bytes.
  ASSERT_TRUE(FindFetchLiteral(bare.data(), bare.size(), 1, &literal));
  EXPECT_EQ(bare.substr(literal.offset, literal.arrived), "ab");

  // A last line without CRLF reaches the end of the response, not past it.
  const std::string cut = "* 1 FETCH (RFC822.TEXT {20}";
  // A line cut off with no line end still counts up to the last byte.
  ASSERT_TRUE(FindLine(cut.data(), cut.size(), 0, &line));
  EXPECT_EQ(line.length, static_cast<int64_t>(cut.size()));
}

// The line is 12 + 2000 + 4 = 2016 characters. The copy keeps 1023 of them plus a NUL, while
// length still counts all 2016 and the CRLF, so the next line is found in its place.
TEST(ResponseLinesTest, LongLineIsCutButCountedWhole) {
  const std::string long_line = "* 1 FETCH X " + std::string(2000, 'a') + " {5}";
  const std::string response = long_line + "\r\nhello)\r\n";
  ResponseLine line;
  char text[kImapTextSize];
  ASSERT_TRUE(FindLine(response.data(), response.size(), 0, &line));
  CopyLineText(response.data(), line, text, sizeof text);
  EXPECT_EQ(strlen(text), 1023u);
  EXPECT_EQ(std::string(text), long_line.substr(0, 1023));
  EXPECT_EQ(line.length, static_cast<int64_t>(long_line.size() + 2));
  // The tokens are those of the first 1023 characters.
  char token[kImapTextSize];
  // Token 4 is the run of 'a's, cut to 1023 - 12 = 1011 characters. The "{5}" lies beyond the
  // copy, so there is no token 5.
  ASSERT_TRUE(TakeToken(text, 4, token, sizeof token));
  EXPECT_EQ(std::string(token), std::string(1023 - 12, 'a'));
  EXPECT_FALSE(TakeToken(text, 5, token, sizeof token));

  // The literal behind a long line is still found where it is.
  FetchLiteral literal;
  // The literal is found from the whole raw line, not from the cut copy.
  ASSERT_TRUE(FindFetchLiteral(response.data(), response.size(), 1, &literal));
  EXPECT_EQ(response.substr(literal.offset, literal.arrived), "hello");
}

// Each case names the message number sought. Announced is the size in braces, or -1 without one,
// and it stops at INT64_MAX when there are too many digits. Malformed is set only for the negative
// size. Offset and arrived mark the bytes of the literal that came.
TEST(FetchLiteralTest, FindsTheLineOfTheMessageAndChecksTheSize) {
  struct Case {
    const char* what;
    std::string response;
    long number;
    bool found;
    int64_t announced;
    std::string literal;  // the bytes that arrived
  } cases[] = {
      {"literal complete", "* 1 FETCH (RFC822.TEXT {5}\r\nhello)\r\nCVL2 OK\r\n", 1, true, 5,
       "hello"},
      {"literal cut off", "* 1 FETCH (RFC822.TEXT {2000}\r\nhel", 1, true, 2000, "hel"},
      {"cut off in the FETCH line", "* 1 FETCH (RFC822.TEXT {2000}", 1, true, 2000, ""},
      {"a size beyond every buffer", "* 1 FETCH (RFC822.TEXT {99999999999999999999}\r\nab", 1,
       true, INT64_MAX, "ab"},
      {"no literal", "* 1 FETCH (RFC822.TEXT \"\")\r\nCVL2 OK\r\n", 1, true, -1, ""},
      {"another message first", "* 12 FETCH (FLAGS (\\Seen))\r\n* 1 fetch (X {2}\r\nab)\r\n",
       1, true, 2, "ab"},
      {"a FETCH line inside another literal is text",
       "* 2 FETCH (BODY[] {17}\r\n* 1 FETCH (X {1}\r\n)\r\n* 1 FETCH (Y {2}\r\nok)\r\n", 1, true,
       2, "ok"},
      {"no FETCH line of the message", "* 2 FETCH (X {1}\r\na)\r\nCVL2 OK\r\n", 1, false, 0, ""},
      {"number with more digits", "* 10 FETCH (X {1}\r\na)\r\n", 1, false, 0, ""},
      {"a negative size announces nothing", "* 1 FETCH (RFC822.TEXT {-5}\r\nFrom: a\r\n)\r\n", 1, true,
       -1, ""},
  };
  // A line for message 10 does not match message 1. A FETCH line inside message 2's literal counts
  // as text, and a lowercase "fetch" still matches.
  for (const Case& c : cases) {
    FetchLiteral literal;
    ASSERT_EQ(FindFetchLiteral(c.response.data(), c.response.size(), c.number, &literal),
              c.found)
        << c.what;
    if (!c.found) continue;
    EXPECT_EQ(literal.announced, c.announced) << c.what;
    EXPECT_EQ(literal.malformed, c.response.find("{-5}") != std::string::npos) << c.what;
    EXPECT_EQ(c.response.substr(literal.offset, literal.arrived), c.literal) << c.what;
  }
}

}  // namespace
}  // namespace corvane
