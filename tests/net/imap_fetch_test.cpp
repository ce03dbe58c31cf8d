// The message fetches against the scripted peer: whole messages, previews and ranges,
// complete or cut off at each place that matters, and literal sizes that lie.
#include <string>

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

// The answer to FETCH n RFC822.HEADER with tag CVL1.
std::string HeaderAnswer() {
  return "* 1 FETCH (RFC822.HEADER {" + std::to_string(kHeader.size()) + "}\r\n" + kHeader +
         ")\r\nCVL1 OK Fetch completed.\r\n";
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
  const std::string fetch_line = "* 1 FETCH (RFC822.TEXT {2000}\r\n";
  struct Case {
    const char* what;
    std::string answer;  // to FETCH 1 RFC822.TEXT, then the peer closes
    int partial;
    int partial_size;
  } cases[] = {
      {"complete", fetch_line + text + ")\r\nCVL2 OK Fetch completed.\r\n", 0, 2000},
      {"cut off inside the literal", fetch_line + text.substr(0, 500), 1, 500},
      {"cut off before the tagged line", fetch_line + text + ")\r\n", 0, 2000},
      {"cut off in the FETCH line", "* 1 FETCH (RFC822.TEXT {20", 1, 0},
      {"no text in the answer", "CVL2 NO Message expunged\r\n", 1, 0},
      {"a size larger than anything that came", "* 1 FETCH (RFC822.TEXT {4294967296000}\r\n" +
                                                    text.substr(0, 700),
       1, 700},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("* OK\r\n")
        .Expect("CVL1 FETCH 1 RFC822.HEADER\r\n")
        .Send(HeaderAnswer())
        .Expect("CVL2 FETCH 1 RFC822.TEXT\r\n")
        .Send(c.answer)
        .Close();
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
  peer.Send("* OK\r\n")
      .Expect("CVL1 FETCH 1 RFC822.HEADER\r\n")
      .Send(HeaderAnswer())
      .Expect("CVL2 FETCH 1 RFC822.TEXT\r\n")
      .Send({"* 1 FETCH (RFC822.TEXT {" + std::to_string(text.size()) + "}\r\n" + text.substr(0, 20),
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
  const std::string text_answer = "* 1 FETCH (RFC822.TEXT {1000}\r\n" + text + ")\r\nCVL2 OK\r\n";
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
       "* 1 FETCH (RFC822.TEXT {-5}\r\n" + text + ")\r\nCVL2 OK\r\n", whole, false, 0, 290},
      {"no size at all", HeaderAnswer(), "* 1 FETCH (RFC822.TEXT {}\r\n" + text + ")\r\nCVL2 OK\r\n", whole,
       false, 0, 290},
      {"whole literals, fewer bytes than listed", HeaderAnswer(), text_answer, whole + 500, true, 1, 291},
      {"exactly the listed size", HeaderAnswer(), text_answer, whole, true, 0, 164},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("* OK\r\n").Expect("CVL1 FETCH 1 RFC822.HEADER\r\n").Send(c.header_answer);
    std::string next_tag = "CVL2";
    if (!c.text_answer.empty()) {
      peer.Expect("CVL2 FETCH 1 RFC822.TEXT\r\n").Send(c.text_answer);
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
