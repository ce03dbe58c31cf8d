// The typed value reader: every kind of value, the section atoms of FETCH, answers
// cut off or broken, and each limit passed ending in a clean failure.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/net/imap_fetch_items.h"
#include "plugin/net/imap_value.h"

namespace corvane {
namespace {

// Parses a whole buffer at once, with default limits unless a test passes its own.
ImapParse ParseAll(const std::string& bytes, std::vector<ImapResponse>* responses,
                   const ImapLimits& limits = ImapLimits{}) {
  return ParseResponses(bytes.data(), static_cast<int64_t>(bytes.size()), limits, responses);
}

TEST(ImapValueTest, EveryKindOfValue) {
  // Four responses in one buffer: a FETCH, an untagged OK, a continuation, and a tagged NO ended
  // by a bare LF.
  const std::string bytes =
      "* 7 FETCH (UID 4294967296 FLAGS (\\Seen $Label) INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" "
      "BODY[HEADER.FIELDS (FROM SUBJECT)] {14}\r\nFrom: a\"b)\r\n\r\n "
      "X nil Y \"q\\\"uo\\\\te\" BODY[1]<0> ((\"A\" NIL) (1 2)))\r\n"
      "* OK [UIDNEXT 5] Predicted (next) \"uid\r\n"
      "+ go on\r\n"
      "CVL3 NO [TRYCREATE] no\n";
  std::vector<ImapResponse> responses;
  ASSERT_EQ(ParseAll(bytes, &responses), ImapParse::kDone);
  ASSERT_EQ(responses.size(), 4u);

  const ImapResponse& fetch = responses[0];
  ASSERT_TRUE(fetch.IsNumbered("FETCH"));
  EXPECT_EQ(fetch.values[0].number, 7u);
  // Item names match regardless of case, and a UID of 2^32 fits, so numbers are wider than 32
  // bits.
  EXPECT_EQ(FetchItem(fetch, "uid")->number, 4294967296u);
  const ImapValue* flags = FetchItem(fetch, "FLAGS");
  ASSERT_TRUE(flags != nullptr && flags->IsList());
  EXPECT_EQ(flags->items[1].text, "$Label");
  EXPECT_EQ(FetchItem(fetch, "INTERNALDATE")->kind, ImapKind::kQuoted);
  // A section item is named with its whole bracket text, spaces included.
  const ImapValue* header = FetchItem(fetch, "BODY[HEADER.FIELDS (FROM SUBJECT)]");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->kind, ImapKind::kLiteral);
  // The literal's 14 bytes are taken as they are; the quote and parenthesis inside them affect no
  // parsing.
  EXPECT_EQ(header->text, "From: a\"b)\r\n\r\n");
  EXPECT_TRUE(FetchItem(fetch, "X")->IsNil());
  // Backslash escapes in the quoted string are removed.
  EXPECT_EQ(FetchItem(fetch, "Y")->text, "q\"uo\\te");
  const ImapValue* nested = FetchItem(fetch, "BODY[1]<0>");
  ASSERT_TRUE(nested != nullptr && nested->IsList() && nested->items.size() == 2);
  EXPECT_EQ(nested->items[0].items[0].text, "A");
  EXPECT_EQ(nested->items[1].items[1].number, 2u);

  FetchedMessage message;
  ASSERT_TRUE(ReadFetchAnswer(fetch, &message));
  EXPECT_EQ(message.number, 7);
  // HasFlag finds "\Seen" when asked for "\seen".
  EXPECT_TRUE(message.HasFlag("\\seen"));
  EXPECT_EQ(message.header, "From: a\"b)\r\n\r\n");

  EXPECT_EQ(responses[1].Status(), "OK");
  // Status text is kept raw after the status word, including the bracket code and an unclosed
  // quote.
  EXPECT_EQ(responses[1].text, "[UIDNEXT 5] Predicted (next) \"uid");
  EXPECT_EQ(responses[2].type, ImapResponse::Type::kContinuation);
  EXPECT_EQ(responses[2].text, "go on");
  EXPECT_EQ(responses[3].type, ImapResponse::Type::kTagged);
  EXPECT_EQ(responses[3].tag, "CVL3");
  EXPECT_EQ(responses[3].Status(), "NO");
}

TEST(ImapValueTest, CutOffBrokenAndTooLarge) {
  // Tight limits: depth 4, 5 items, 10-byte literals, 100-byte lines.
  ImapLimits tight;
  tight.depth = 4;
  tight.items = 5;
  tight.literal_size = 10;
  tight.line_length = 100;
  struct Case {
    const char* what;
    std::string bytes;
    ImapParse result;
    // A malformed line, an unclosed list or a bad literal size, is skipped and parsing goes on.
    // Only a limit passed stops it with kTooLarge: six nested lists, six items, an 11-byte
    // literal, a size too large to store, or a line over 100 bytes even without an end. Ten-byte
    // literals are exactly at the limit and pass.
    size_t read;  // responses read whole before the end or the failure
  } cases[] = {
      {"cut in a literal", "* 1 FETCH (BODY[] {10}\r\n12345", ImapParse::kIncomplete, 0},
      {"cut before the line end", "* 1 EXISTS\r\n* 2 EXISTS", ImapParse::kIncomplete, 1},
      {"an unclosed list is skipped", "* 1 FETCH (UID 3\r\n* 2 EXISTS\r\n", ImapParse::kDone, 1},
      {"a bad literal size is skipped", "* LIST () \"/\" {-5}\r\n* 2 EXISTS\r\n", ImapParse::kDone, 1},
      {"lists too deep", "* X ((((((1))))))\r\n", ImapParse::kTooLarge, 0},
      {"a list of too many items", "* 1 EXISTS\r\n* X (1 2 3 4 5 6)\r\n", ImapParse::kTooLarge, 1},
      {"a literal too large", "* X {11}\r\n12345678901\r\n", ImapParse::kTooLarge, 0},
      {"a size beyond any number", "* X {99999999999999999999999}\r\n", ImapParse::kTooLarge, 0},
      {"a line too long", "* X \"" + std::string(200, 'a') + "\"\r\n", ImapParse::kTooLarge, 0},
      {"a line too long and never ending", "* X " + std::string(200, 'a'), ImapParse::kTooLarge, 0},
      {"literals do not count to the line", "* X {10}\r\n1234567890 {10}\r\n1234567890 {10}\r\n1234567890\r\n",
       ImapParse::kDone, 1},
  };
  for (const Case& c : cases) {
    std::vector<ImapResponse> responses;
    // read counts the responses given before the end or the failure, like the EXISTS line before
    // the list of six items.
    EXPECT_EQ(ParseAll(c.bytes, &responses, tight), c.result) << c.what;
    EXPECT_EQ(responses.size(), c.read) << c.what;
  }
}

// A response whose nesting would run the stack out of room ends as too large.
TEST(ImapValueTest, DeepNestingIsRefusedWithTheDefaultLimits) {
  // The parentheses balance, so only the depth limit can fail this line.
  const std::string bytes = "* X " + std::string(100000, '(') + std::string(100000, ')') + "\r\n";
  std::vector<ImapResponse> responses;
  EXPECT_EQ(ParseAll(bytes, &responses), ImapParse::kTooLarge);
}

}  // namespace
}  // namespace corvane
