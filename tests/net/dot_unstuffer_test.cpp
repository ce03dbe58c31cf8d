// The text of a multi-line POP3 reply taken from pieces: whatever the piece boundaries,
// the same text, the same end, and nothing of what follows the end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/net/dot_unstuffer.h"

namespace corvane {
namespace {

// The unstuffed text, the bytes Feed consumed, and whether the ending dot line was seen.
struct Outcome {
  std::string text;
  size_t taken = 0;
  bool done = false;
};

// Feeds the bytes split at each cut, then the rest. It stops once done, so bytes after the end are
// never offered. taken is the sum of what each Feed consumed. after_crlf says whether the status
// line ended in CR LF.
Outcome FeedInPieces(const std::string& bytes, const std::vector<size_t>& cuts, bool after_crlf = true) {
  DotUnstuffer unstuffer(after_crlf);
  Outcome out;
  std::vector<char> text;
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(bytes.size());
  for (size_t end : ends) {
    // A cut before the previous one stops the feeding.
    if (unstuffer.done() || end < from) break;
    out.taken += unstuffer.Feed(bytes.data() + from, end - from, &text);
    from = end;
  }
  out.text.assign(text.begin(), text.end());
  out.done = unstuffer.done();
  return out;
}

TEST(DotUnstufferTest, TheSameTextWhereverThePiecesBreak) {
  struct Case {
    const char* name;
    std::string reply;  // after the status line's CR LF
    std::string text;
    // For example, in "a\r\n.\r\n+OK next\r\n" the 10 bytes of "+OK next\r\n" stay untaken, so 6
    // of 16 are taken.
    size_t rest;  // bytes after the end, left untaken
  } cases[] = {
      {"empty message", ".\r\n", "", 0},
      {"plain lines", "a\r\nbc\r\n.\r\n", "a\r\nbc\r\n", 0},
      {"stuffed dots", "..\r\n...x\r\n.y\r\n.\r\n", ".\r\n..x\r\n.y\r\n", 0},
      {"bare line feeds get CR LF", "a\nb\r\n.\r\n", "a\r\nb\r\n", 0},
      {"a dot line after a bare LF does not end it", "a\n.\r\nb\r\n.\r\n", "a\r\nb\r\n", 0},
      {"a lone dot with a bare LF is dropped", "a\r\n.\nb\r\n.\r\n", "a\r\nb\r\n", 0},
      {"CR inside a line is kept", "a\rb\r\n.\rc\r\n.\r\r\n.\r\n", "a\rb\r\n.\rc\r\n.\r\r\n", 0},
      {"the next reply stays", "a\r\n.\r\n+OK next\r\n", "a\r\n", 10},
      {"an unfinished reply", "a\r\n..", "a\r\n.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome whole = FeedInPieces(c.reply, {});
    EXPECT_EQ(whole.text, c.text);
    EXPECT_EQ(whole.taken, c.reply.size() - c.rest);
    // The reply counts as ended when bytes follow the end or the reply ends in ".\r\n"; "an
    // unfinished reply" ends in ".." and is not done.
    const bool ends = c.rest > 0 || (c.reply.size() >= 3 && c.reply.compare(c.reply.size() - 3, 3, ".\r\n") == 0);
    EXPECT_EQ(whole.done, ends);
    // Every two-piece split, then a byte-by-byte feed, must give the same result as the whole.
    for (size_t cut = 1; cut < c.reply.size(); ++cut) {
      const Outcome two = FeedInPieces(c.reply, {cut});
      EXPECT_EQ(two.text, c.text) << "cut at " << cut;
      EXPECT_EQ(two.taken, whole.taken) << "cut at " << cut;
      EXPECT_EQ(two.done, whole.done) << "cut at " << cut;
    }
    std::vector<size_t> every;
    for (size_t cut = 1; cut < c.reply.size(); ++cut) every.push_back(cut);
    EXPECT_EQ(FeedInPieces(c.reply, every).text, c.text) << "byte by byte";
  }
}

TEST(DotUnstufferTest, AStatusLineEndedByABareLineFeedDoesNotLetTheFirstDotLineEnd) {
  // Here the opening ".\r\n" follows a bare LF. Like a dot line after a bare LF inside the reply,
  // it is dropped instead of ending the reply.
  const Outcome out = FeedInPieces(".\r\nbody\r\n.\r\n", {}, false);
  EXPECT_EQ(out.text, "body\r\n");
  EXPECT_TRUE(out.done);
}

}  // namespace
}  // namespace corvane
