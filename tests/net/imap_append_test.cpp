// Storing a message (APPEND) and fetching one part (BODY.PEEK[section]) against the
// scripted peer, byte for byte: the literal sized exactly and sent only once the server
// asked for it, a refusal before it, and a part fetched without marking the message.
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

using corvane_test::ScriptedPeer;
using testing::IsEmpty;

class ImapAppendTest : public testing::Test {
 protected:
  ImapAppendTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 5;
  }
  ~ImapAppendTest() override { Timeout = kDefaultTimeout; }
  corvane_test::PluginHarness harness;
};

const std::string kMessage = "From: a@example.org\r\nSubject: x\r\n\r\nbody line\r\n.\r\n";

TEST_F(ImapAppendTest, LiteralSizedExactlyAndSentWhenAsked) {
  ScriptedPeer peer;
  peer.Send("* OK ready\r\n")
      .Expect("CVL1 APPEND \"Sent Items\" (\\Seen) \"05-Dec-2026 07:15:00 +0300\" {" +
              std::to_string(kMessage.size()) + "}\r\n")
      .ExpectSilence(150)
      .Send("* 3 EXISTS\r\n+ go ahead\r\n")
      .ExpectBytes(kMessage + "\r\n")
      .Send("CVL1 OK [APPENDUID 7 12] Append completed.\r\n");
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
  EXPECT_EQ(session.Append("Sent Items", "05-Dec-2026 07:15:00 +0300", kMessage.data(), kMessage.size()), kImapOk)
      << session.LastError();
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(ImapAppendTest, RefusalBeforeTheLiteralSendsNothingMore) {
  ScriptedPeer peer;
  peer.Send("* OK ready\r\n")
      .ExpectPrefix("CVL1 APPEND \"Nope\" (\\Seen) {")
      .Send("CVL1 NO [TRYCREATE] Mailbox doesn't exist\r\n")
      .Expect("CVL2 NOOP\r\n")
      .Send("CVL2 OK\r\n");
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
  EXPECT_EQ(session.Append("Nope", "", kMessage.data(), kMessage.size()), kImapNo);
  EXPECT_EQ(std::string(session.LastError()), "APPEND" + harness.Msg(151));
  // The connection is still in step: the next command gets its own answer.
  EXPECT_EQ(session.Noop(), kImapOk);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(ImapAppendTest, OnePartFetchedWithoutMarkingTheMessage) {
  ScriptedPeer peer;
  peer.Send("* OK ready\r\n")
      .Expect("CVL1 FETCH 4 BODY.PEEK[2.1]\r\n")
      .Send("* 4 FETCH (BODY[2.1] {8}\r\nSGVsbG8=)\r\nCVL1 OK done\r\n");
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
  const char* data = session.FetchSection(4, "2.1", 8, nullptr);
  ASSERT_NE(data, nullptr) << session.LastError();
  EXPECT_EQ(std::string(data, static_cast<size_t>(session.DataLength)), "SGVsbG8=");
  // A section that is not one is never sent.
  EXPECT_EQ(session.FetchSection(4, "1] BODY[", 0, nullptr), nullptr);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

}  // namespace
}  // namespace corvane
