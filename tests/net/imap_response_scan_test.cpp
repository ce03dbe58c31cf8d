/*
 * Tests the scan that decides, from a growing receive buffer, whether an IMAP response has ended.
 * It answers kResponseIncomplete until then. A tagged scan then answers 0 for OK, 100 for NO and
 * 101 for BAD or any status it does not know, such as a lowercase ok. Feed hands the same
 * ResponseScan the whole buffer after each piece, so the state set by StartScan carries across
 * calls, including the count of literal bytes still to skip. AnnouncedLiteral and ReadLiteralSize
 * are tested on single lines, for the "{n}" that announces a literal at a line's end.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/net/imap_response_scan.h"

namespace corvane {
namespace {

// Feeds the pieces one after the other, as receives would append them, and gives the
// scan's answer after each.
std::vector<int> Feed(const std::vector<std::string>& pieces, const char* tag) {
  // The buffer only grows: each scan call gets every byte received so far, not just the newest
  // piece.
  std::string response;
  ResponseScan scan;
  // Set up once before the first scan; the same state then follows the buffer through every later
  // call.
  StartScan(&scan);
  std::vector<int> answers;
  for (const std::string& piece : pieces) {
    response += piece;
    // A null tag picks the untagged scan, which ends at the first line end, as a greeting does.
    // Otherwise the scan waits for a line that begins with the tag and a space, outside any
    // literal.
    answers.push_back(tag == nullptr
                          ? ScanUntagged(&scan, response.data(), response.size())
                          : ScanTagged(&scan, response.data(), response.size(), tag));
  }
  return answers;
}

// Expected answer for every piece after which the response is not yet complete.
constexpr int kNot = kResponseIncomplete;

// In "two literals on one response line", {4} covers "CVL2", and the rest of that line announces
// {7}. That covers "CVL2 \r\n", so neither tag-like text ends the response, and only the later
// "CVL2 BAD x" does, giving 101.
TEST(ResponseScanTest, CompletionAndResult) {
  struct Case {
    const char* what;
    const char* tag;  // null: untagged
    std::vector<std::string> pieces;
    std::vector<int> answers;
  } cases[] = {
      {"greeting with its CRLF in the second piece", nullptr,
       {"* OK IMAP4 ready", "\r\n"}, {kNot, 0}},
      {"greeting split between CR and LF", nullptr, {"* OK ready\r", "\n"}, {kNot, 0}},
      {"tagged line waits for its CRLF", "CVL1",
       {"* CAPABILITY IMAP4rev1\r\n", "CVL1 OK done", "\r", "\n"}, {kNot, kNot, kNot, 0}},
      {"the tag inside a line is no tagged line", "CVL1",
       {"* 1 FETCH (X CVL1 OK)\r\n", "CVL1 OK done\r\n"}, {kNot, 0}},
      {"a longer tag is another tag", "CVL1", {"CVL12 OK done\r\n", "CVL1 OK\r\n"}, {kNot, 0}},
      {"a message line that begins with the tag", "CVL7",
       {"* 3 FETCH (RFC822.TEXT {20}\r\nCVL7 OK end of text\r\n", ")\r\n", "CVL7 NO no\r\n"},
       {kNot, kNot, 100}},
      {"two literals on one response line", "CVL2",
       {"* 1 FETCH (A {4}\r\nCVL2 B {7}\r\nCVL2 \r\n)\r\n", "CVL2 BAD x\r\n"}, {kNot, 101}},
      {"an empty literal", "CVL2", {"* 1 FETCH (A {0}\r\n)\r\nCVL2 OK\r\n"}, {0}},
      {"NO", "CVL3", {"CVL3 NO [TRYCREATE] no mailbox\r\n"}, {100}},
      {"BAD", "CVL3", {"CVL3 BAD syntax\r\n"}, {101}},
      {"NO whose text holds OK stays a refusal", "CVL3", {"CVL3 NO mailbox NOTEBOOK\r\n"}, {100}},
      {"BAD whose text holds NO stays BAD", "CVL3", {"CVL3 BAD NO such\r\n"}, {101}},
      {"status words count in capitals only", "CVL3", {"CVL3 ok done\r\n"}, {101}},
      {"a bare LF ends a line as CRLF does", "CVL4", {"* x\nCVL4 OK", "\n"}, {kNot, 0}},
      {"a greeting ended by a bare LF", nullptr, {"* OK ready", "\n"}, {kNot, 0}},
      {"a literal announced on a line ended by a bare LF", "CVL4",
       {"* 1 FETCH (A {9}\nCVL4 OK\n)\n", "CVL4 NO\n"}, {kNot, 100}},
  };
  // Each case starts a fresh buffer and scan, and expects one answer per piece.
  for (const Case& c : cases) {
    EXPECT_EQ(Feed(c.pieces, c.tag), c.answers) << c.what;
  }
}

// The 25-byte literal holds a fake "CVL9 OK" line, so only the real tagged line at the end may
// complete the response.
TEST(ResponseScanTest, ByteByByteEqualsWhole) {
  const std::string response =
      "* 1 FETCH (FLAGS (\\Seen) BODY[] {25}\r\nCVL9 OK fake\r\n\r\nbody\r\n\r\n UID 4)\r\n"
      "* 2 EXISTS\r\nCVL9 OK Fetch completed.\r\n";
  std::vector<std::string> bytes;
  // One piece per byte makes the scan stop at every split point, including between CR and LF and
  // inside "{25}".
  for (char c : response) bytes.emplace_back(1, c);
  std::vector<int> answers = Feed(bytes, "CVL9");
  // Only the last byte completes the response; any earlier answer other than kNot would mean a
  // split was misread.
  ASSERT_EQ(answers.back(), 0);
  for (size_t i = 0; i + 1 < answers.size(); ++i) ASSERT_EQ(answers[i], kNot) << "byte " << i;
}

// A line announces a literal only if "{digits}" closes it and does not open it. Too many digits
// clamp the size to INT64_MAX rather than fail, and a sign makes it no announcement.
TEST(ResponseScanTest, AnnouncedLiteral) {
  struct Case {
    const char* line;
    bool announces;
    int64_t size;
  } cases[] = {
      {"* 1 FETCH (RFC822.TEXT {2000}", true, 2000},
      {"x {0}", true, 0},
      {"{12}", false, 0},  // the brace may not open the line
      {"x {}", false, 0},
      {"x {1a}", false, 0},
      {"x {12} ", false, 0},
      {"x 12}", false, 0},
      {"x {99999999999999999999999}", true, INT64_MAX},
      {"* 1 FETCH (RFC822.TEXT {-5}", false, 0},
  };
  for (const Case& c : cases) {
    // The size is checked only when the line announces a literal.
    int64_t size = 0;
    EXPECT_EQ(AnnouncedLiteral(c.line, static_cast<int64_t>(strlen(c.line)), &size), c.announces)
        << c.line;
    if (c.announces) {
      EXPECT_EQ(size, c.size) << c.line;
    }
  }
}

// ReadLiteralSize splits the failures. Braces closing the line with a sign or no digits are
// kMalformed, while "{5 }" and lines with no closing brace are kNone.
TEST(ResponseScanTest, MalformedLiteralSizesAreToldApart) {
  struct Case {
    const char* line;
    LiteralSize kind;
  } cases[] = {
      {"* 1 FETCH (RFC822.TEXT {67}", LiteralSize::kAnnounced},
      {"* 1 FETCH (RFC822.TEXT {-5}", LiteralSize::kMalformed},
      {"* 1 FETCH (RFC822.TEXT {}", LiteralSize::kMalformed},
      {"* 1 FETCH (RFC822.TEXT {+5}", LiteralSize::kMalformed},
      {"* 1 FETCH (RFC822.TEXT {5 }", LiteralSize::kNone},
      {"* OK done", LiteralSize::kNone},
      {"* 1 FETCH (FLAGS (\\Seen))", LiteralSize::kNone},
  };
  for (const Case& c : cases) {
    // The size output is not checked here, only the kind.
    int64_t size = -1;
    EXPECT_EQ(ReadLiteralSize(c.line, static_cast<int64_t>(strlen(c.line)), &size), c.kind) << c.line;
  }
}

}  // namespace
}  // namespace corvane
