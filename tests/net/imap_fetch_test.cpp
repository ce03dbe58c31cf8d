// The message fetches against the scripted peer: whole messages, previews and ranges,
// complete or cut off at each place that matters, and literal sizes that lie.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/net/imap.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ScriptedPeer;
using testing::IsEmpty;

const std::string kHeader = "From: a@b\r\nSubject: x\r\n\r\n";

std::string Text(size_t size) {
  std::string text;
  while (text.size() < size) text += "line " + std::to_string(text.size()) + "\r\n";
  text.resize(size);
  return text;
}

// What follows the header in the whole message: how the text is asked for once the
// header's size is known.
const std::string kTextItems = "BODY[]<" + std::to_string(kHeader.size()) + ".4294967295>";
const std::string kTextAnswer = "BODY[]<" + std::to_string(kHeader.size()) + ">";

// The answer to FETCH n RFC822.HEADER with tag CVL1.
std::string HeaderAnswer() {
  return "* 1 FETCH (RFC822.HEADER {" + std::to_string(kHeader.size()) + "}\r\n" + kHeader +
         ")\r\nCVL1 OK Fetch completed.\r\n";
}

// The greeting, the header fetched and answered, and the text asked for: the script
// of a whole message's download up to the text's answer.
ScriptedPeer& UpToTheText(ScriptedPeer& peer) {
  return peer.Send("* OK\r\n")
      .Expect("CVL1 FETCH 1 RFC822.HEADER\r\n")
      .Send(HeaderAnswer())
      .Expect("CVL2 FETCH 1 " + kTextItems + "\r\n");
}

class ImapFetchTest : public testing::Test {
 protected:
  ImapFetchTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 5;
  }
  ~ImapFetchTest() override { Timeout = kDefaultTimeout; }

  PluginHarness harness;
};

TEST_F(ImapFetchTest, FetchMessageWholeOrCutOff) {
  const std::string text = Text(2000);
  const std::string fetch_line = "* 1 FETCH (" + kTextAnswer + " {2000}\r\n";
  struct Case {
    const char* what;
    std::string answer;  // to the text's FETCH, then the peer closes
    int partial;
    int partial_size;
  } cases[] = {
      {"complete", fetch_line + text + ")\r\nCVL2 OK Fetch completed.\r\n", 0, 2000},
      {"cut off inside the literal", fetch_line + text.substr(0, 500), 1, 500},
      {"cut off before the tagged line", fetch_line + text + ")\r\n", 0, 2000},
      {"cut off in the FETCH line", "* 1 FETCH (" + kTextAnswer + " {20", 1, 0},
      {"no text in the answer", "CVL2 NO Message expunged\r\n", 1, 0},
      {"a size larger than anything that came", "* 1 FETCH (" + kTextAnswer + " {4294967296000}\r\n" +
                                                    text.substr(0, 700),
       1, 700},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    UpToTheText(peer).Send(c.answer).Close();
    peer.Start();
    IMAP session(false, "", 0);
    ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
    session.Partial = 7;  // stale values of an earlier fetch must not survive
    session.PartialSize = 7;
    const char* data = session.FetchMessage(1, 2000, "message 1");
    ASSERT_NE(data, nullptr) << c.what;
    EXPECT_EQ(std::string(data, session.DataLength),
              kHeader + text.substr(0, c.partial_size))
        << c.what;
    EXPECT_EQ(data[session.DataLength], '\0') << c.what;
    EXPECT_EQ(session.Partial, c.partial) << c.what;
    EXPECT_EQ(session.PartialSize, c.partial_size) << c.what;
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
  }
  EXPECT_FALSE(harness.ui.StatusBoxes().empty());  // the text fetch showed its progress
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST_F(ImapFetchTest, MessageTextWithTheTagAtALineStartArrivesWhole) {
  const std::string text = "Hello\r\nCVL2 OK Fetch completed.\r\nBye\r\n";
  ScriptedPeer peer;
  UpToTheText(peer)
      .Send({"* 1 FETCH (" + kTextAnswer + " {" + std::to_string(text.size()) + "}\r\n" + text.substr(0, 20),
             text.substr(20) + " FLAGS (\\Seen))\r\nCVL2 OK Fetch completed.\r\n"},
            100)
      .Expect("CVL3 NOOP\r\n")
      .Send("CVL3 OK\r\n");
  peer.Start();
  {
    IMAP session(false, "", 0);
    ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
    const char* data = session.FetchMessage(1, 0, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, session.DataLength), kHeader + text);
    EXPECT_EQ(session.Partial, 0);
    EXPECT_EQ(session.Noop(), 0);  // the session is still in step with the server
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// Sizes that cannot be trusted, and messages that come shorter than listed, never give
// what looks like a whole message; the connection stays usable for the next one.
TEST_F(ImapFetchTest, UntrustworthyLiteralsFailAndShortMessagesStayPartial) {
  const std::string text = Text(1000);
  const int whole = static_cast<int>(kHeader.size() + text.size());
  const std::string text_answer = "* 1 FETCH (" + kTextAnswer + " {1000}\r\n" + text + ")\r\nCVL2 OK\r\n";
  struct Case {
    const char* what;
    std::string header_answer;
    std::string text_answer;  // empty: no text fetch may follow
    int expected_size;
    bool data;
    int partial;
    int error;  // message in LastError, 0: the first one
  } cases[] = {
      {"negative size of the header", "* 1 FETCH (RFC822.HEADER {-5}\r\n" + kHeader + ")\r\nCVL1 OK\r\n", "",
       whole, false, 0, 290},
      {"negative size of the text", HeaderAnswer(),
       "* 1 FETCH (" + kTextAnswer + " {-5}\r\n" + text + ")\r\nCVL2 OK\r\n", whole, false, 0, 290},
      {"no size at all", HeaderAnswer(), "* 1 FETCH (" + kTextAnswer + " {}\r\n" + text + ")\r\nCVL2 OK\r\n", whole,
       false, 0, 290},
      {"whole literals, fewer bytes than listed", HeaderAnswer(), text_answer, whole + 500, true, 1, 291},
      {"exactly the listed size", HeaderAnswer(), text_answer, whole, true, 0, 164},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("* OK\r\n").Expect("CVL1 FETCH 1 RFC822.HEADER\r\n").Send(c.header_answer);
    std::string next_tag = "CVL2";
    if (!c.text_answer.empty()) {
      peer.Expect("CVL2 FETCH 1 " + kTextItems + "\r\n").Send(c.text_answer);
      next_tag = "CVL3";
    }
    peer.Expect(next_tag + " NOOP\r\n").Send(next_tag + " OK\r\n");
    peer.Start();
    {
      IMAP session(false, "", 0);
      ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
      const char* data = session.FetchMessage(1, c.expected_size, nullptr);
      ASSERT_EQ(data != nullptr, c.data) << c.what;
      if (data != nullptr) {
        EXPECT_EQ(std::string(data, session.DataLength), kHeader + text) << c.what;
        EXPECT_EQ(session.Partial, c.partial) << c.what;
        EXPECT_EQ(session.PartialSize, 1000) << c.what;
      }
      EXPECT_EQ(std::string(session.LastError()), harness.Msg(c.error)) << c.what;
      EXPECT_TRUE(session.ConnectionWorks()) << c.what;
      EXPECT_EQ(session.Noop(), 0) << c.what;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
  }
}

// A text far larger than one receive goes to the sink in bounded pieces, whether the
// server sends it in many small writes or in one with the end of its answer right
// behind the literal; the tagged line's text inside the message is no end, and a cut
// keeps every byte that came before it.
TEST_F(ImapFetchTest, ALargeTextStreamsInBoundedPiecesAndTheSessionStaysInStep) {
  std::string text = Text(700000);
  const std::string tagged = "\r\nCVL2 OK Fetch done.\r\n";
  text.replace(300000, tagged.size(), tagged);
  const std::string line = "* 1 FETCH (" + kTextAnswer + " {700000}\r\n";
  const std::string tail = " FLAGS (\\Seen))\r\nCVL2 OK Fetch completed.\r\n";
  std::vector<std::string> trickled{line};
  for (size_t at = 0; at < text.size(); at += 35000) trickled.push_back(text.substr(at, 35000));
  trickled.back() += tail;  // the literal's end and the answer's end in one write
  std::vector<std::string> cut{line};
  for (size_t at = 0; at < 300000; at += 30000) cut.push_back(text.substr(at, 30000));
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    bool closes;  // the peer hangs up after them; otherwise a NOOP follows
    int partial;
    size_t arrived;
  } cases[] = {
      {"many small writes", trickled, false, 0, text.size()},
      {"one write", {line + text + tail}, false, 0, text.size()},
      {"cut off after 300000 bytes", cut, true, 1, 300000},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    UpToTheText(peer).Send(c.pieces, 2);
    if (c.closes) {
      peer.Close();
    } else {
      peer.Expect("CVL3 NOOP\r\n").Send("CVL3 OK\r\n");
    }
    peer.Start();
    {
      IMAP session(false, "", 0);
      ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
      std::string file;
      size_t largest = 0;
      int64_t delivered = 0;
      const bool fetched = session.StreamMessage(
          1, static_cast<int>(kHeader.size() + text.size()), "message 1",
          [&](const char* bytes, size_t count) {
            file.append(bytes, count);
            largest = std::max(largest, count);
            return true;
          },
          &delivered);
      ASSERT_TRUE(fetched) << c.what;
      EXPECT_TRUE(file == kHeader + text.substr(0, c.arrived)) << c.what << ": " << file.size() << " bytes";
      EXPECT_EQ(delivered, static_cast<int64_t>(file.size())) << c.what;
      EXPECT_LE(largest, static_cast<size_t>(kImapLiteralPiece)) << c.what;
      EXPECT_EQ(session.Partial, c.partial) << c.what;
      EXPECT_EQ(session.PartialSize, static_cast<int>(c.arrived)) << c.what;
      if (!c.closes) {
        EXPECT_EQ(session.Noop(), 0) << c.what << ": " << session.LastError();
      }
    }
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
  }
}

TEST_F(ImapFetchTest, FetchRangeStaysPartialWhenCutOffAfterItsLiteral) {
  const std::string range = Text(1500);
  const std::string fetch_line = "* 1 FETCH (BODY[TEXT]<500> {1500}\r\n";
  struct Case {
    const char* what;
    std::string answer;
    bool data;
    int partial;
    int partial_size;
  } cases[] = {
      {"complete", fetch_line + range + ")\r\nCVL1 OK\r\n", true, 0, 1500},
      {"cut off after the literal", fetch_line + range + ")\r\n", true, 1, 1500},
      {"cut off inside the literal", fetch_line + range.substr(0, 600), true, 1, 600},
      {"no literal", "* 1 FETCH (UID 5)\r\nCVL1 OK\r\n", false, 0, 0},
      {"a negative size", "* 1 FETCH (BODY[TEXT]<500> {-5}\r\n" + range + ")\r\nCVL1 OK\r\n", false, 0, 0},
      {"nothing came", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("* OK\r\n").Expect("CVL1 FETCH 1 BODY[TEXT]<500.1500>\r\n").Send(c.answer).Close();
    peer.Start();
    IMAP session(false, "", 0);
    ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
    const char* data = session.FetchRange(1, 500, 1500, nullptr);
    ASSERT_EQ(data != nullptr, c.data) << c.what;
    if (data != nullptr) {
      EXPECT_EQ(std::string(data, session.DataLength), range.substr(0, c.partial_size)) << c.what;
      EXPECT_EQ(session.Partial, c.partial) << c.what;
      EXPECT_EQ(session.PartialSize, c.partial_size) << c.what;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
  }
}

TEST_F(ImapFetchTest, FetchPreviewGivesHeaderAndFirstBytes) {
  const std::string start = Text(100);
  ScriptedPeer peer;
  peer.Send("* OK\r\n")
      .Expect("CVL1 FETCH 1 RFC822.HEADER\r\n")
      .Send(HeaderAnswer())
      .Expect("CVL2 FETCH 1 BODY[TEXT]<0.100>\r\n")
      .Send("* 1 FETCH (BODY[TEXT]<0> {100}\r\n" + start + ")\r\nCVL2 OK\r\n")
      .Expect("CVL3 FETCH 1 RFC822.HEADER\r\n")
      .Send(HeaderAnswer().replace(HeaderAnswer().find("CVL1"), 4, "CVL3"))
      .Expect("CVL4 FETCH 1 BODY[TEXT]<0.100>\r\n")
      .Send("CVL4 NO gone\r\n");
  peer.Start();
  {
    IMAP session(false, "", 0);
    ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
    session.Partial = 1;
    session.PartialSize = 33;
    const char* data = session.FetchPreview(1, 100, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, session.DataLength), kHeader + start);
    EXPECT_EQ(session.Partial, 1);  // previews leave these alone
    EXPECT_EQ(session.PartialSize, 33);
    EXPECT_EQ(session.FetchPreview(1, 100, nullptr), nullptr);
    EXPECT_EQ(session.DataLength, 0);
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

}  // namespace
}  // namespace corvane
