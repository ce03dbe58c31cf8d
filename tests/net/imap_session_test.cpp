// The IMAP4 session against the scripted peer, byte for byte: tags, how a response is
// known to be complete, NO and BAD, what SELECT, NOOP, EXPUNGE and CAPABILITY teach the
// session, quoted and refused arguments, the log, the keep-alive NOOP and cancel.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/named_lock.h"
#include "plugin/net/imap.h"
#include "plugin/net/modified_utf7.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/code_page_scope.h"
#include "tests/support/loopback.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ScriptedPeer;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The log with each "(HH:MM:SS)" of a command entry replaced by "(T)".
std::string WithoutTimes(std::string log) {
  // The search restarts one past each match, so every command entry in the log is rewritten.
  for (size_t at = log.find(" > Sending ("); at != std::string::npos;
       at = log.find(" > Sending (", at + 1)) {
    // 12 is the length of " > Sending (", so this indexes the first digit of the time.
    const size_t time = at + 12;
    // Nine characters, "HH:MM:SS)", are checked for shape before being replaced.
    const std::string stamp = log.substr(time, 9);
    EXPECT_TRUE(stamp.size() == 9 && stamp[2] == ':' && stamp[5] == ':' && stamp[8] == ')') << stamp;
    // Only the eight time characters become "T", so the closing ")" stays and the entry reads
    // "(T)".
    log.replace(time, 8, "T");
  }
  return log;
}

// Each test uses a private lock folder and a 5-second Timeout. Timeout is not a fixture member, so
// the destructor puts kDefaultTimeout back for later tests.
class ImapSessionTest : public testing::Test {
 protected:
  ImapSessionTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 5;
  }
  ~ImapSessionTest() override { Timeout = kDefaultTimeout; }

  // Every session here talks to the scripted peer over loopback.
  static int Connect(IMAP& session, const ScriptedPeer& peer) {
    return session.Connect("127.0.0.1", peer.port());
  }
  // Expected LastError for a NO or BAD answer: the command word followed by message 151.
  std::string Refused(const char* word) { return word + harness.Msg(151); }

  PluginHarness harness;
};

TEST_F(ImapSessionTest, GreetingInTwoPiecesUnderStatusWindow) {
  ScriptedPeer peer;
  // The greeting arrives in two pieces, so Connect must join them before it succeeds.
  peer.Send({"* OK IMAP4rev1", " ready\r\n"}, 100);
  peer.Start();
  {
    IMAP session(false, "", 0);
    EXPECT_EQ(Connect(session, peer), 0);
    EXPECT_EQ(session.Connected, 1);
    EXPECT_STREQ(session.GetResponse(), "* OK IMAP4rev1 ready\r\n");
    // While waiting for the greeting, exactly one status box is shown; its texts go from empty to
    // message 150.
    auto boxes = harness.ui.StatusBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->texts, (std::vector<std::string>{"", harness.Msg(150)}));
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
  // Connecting only reads the greeting; nothing is written to the peer.
  EXPECT_EQ(peer.received(), "");
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST_F(ImapSessionTest, ConnectFailures) {
  ScriptedPeer silent_close;
  // This peer hangs up without a greeting, which fails Connect with message 149, as does the
  // refused port below.
  silent_close.Close();
  silent_close.Start();
  IMAP closed(false, "", 0);
  EXPECT_EQ(Connect(closed, silent_close), 1);
  EXPECT_STREQ(closed.LastError(), harness.Msg(149).c_str());
  EXPECT_EQ(closed.Connected, 0);

  IMAP refused(false, "", 0);
  EXPECT_EQ(refused.Connect("127.0.0.1", corvane_test::FreeLoopbackPort()), 1);
  EXPECT_STREQ(refused.LastError(), harness.Msg(149).c_str());
  EXPECT_TRUE(harness.ui.screen().empty());
}

// Tags count up per command sent. The keep-alive NOOP takes CVL3 but does not change Exists or
// Responses(), which keep the SELECT answer. Its own text is kept apart in GetKeepAliveResponse.
TEST_F(ImapSessionTest, TagsCountEveryCommandAndKeepAliveLeavesResponseReadable) {
  ScriptedPeer peer;
  peer.Send("* OK ready\r\n")
      .Expect("CVL1 LOGIN \"bob\" \"pass word\"\r\n")
      .Send("CVL1 OK logged in\r\n")
      .Expect("CVL2 SELECT \"INBOX\"\r\n")
      .Send("* FLAGS (\\Seen)\r\n* 12 EXISTS\r\n* 0 RECENT\r\nCVL2 OK [READ-WRITE] done\r\n")
      .Expect("CVL3 NOOP\r\n")
      .Send("* 13 EXISTS\r\nCVL3 OK\r\n")
      .Expect("CVL4 NOOP\r\n")
      .Send("* 14 exists\r\nCVL4 OK\r\n");
  peer.Start();
  {
    IMAP session(false, "", 0);
    ASSERT_EQ(Connect(session, peer), 0);
    EXPECT_EQ(session.Login("bob", "pass word"), 0);
    EXPECT_EQ(session.Select("INBOX"), 0);
    // Exists comes from the "* 12 EXISTS" line of the SELECT answer.
    EXPECT_EQ(session.Exists, 12);

    EXPECT_EQ(session.KeepAliveNoop(), 0);
    EXPECT_STREQ(session.Tag, "CVL3");
    EXPECT_EQ(session.Exists, 12);
    EXPECT_THAT(std::string(session.GetKeepAliveResponse()), HasSubstr("* 13 EXISTS"));
    // The four parsed responses of SELECT: FLAGS, EXISTS, RECENT and the tagged OK.
    ASSERT_EQ(session.Responses().size(), 4u);
    ASSERT_TRUE(session.Responses()[1].IsNumbered("EXISTS"));
    EXPECT_EQ(session.Responses()[1].values[0].number, 12u);

    EXPECT_EQ(session.Noop(), 0);
    // The plain NOOP at CVL4 does update Exists, and takes the lowercase "exists" as well.
    EXPECT_EQ(session.Exists, 14);
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// Results: 0 on OK, 100 on NO, 101 on BAD, 1 when the connection ends before the tagged line.
// LastError is message 22 for the lost connection, message 164 after success, and the refusal text
// otherwise.
TEST_F(ImapSessionTest, WhenAResponseIsCompleteAndWhatItSays) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;  // the answer to NOOP, CVL1
    int result;
    std::string response;  // empty: the pieces as sent
  } cases[] = {
      {"tagged line without its CRLF waits for it", {"CVL1 OK done", "\r\n"}, 0, ""},
      {"split between CR and LF", {"* 3 EXISTS\r\nCVL1 OK\r", "\n"}, 0, ""},
      {"the tag inside a line", {"* 1 FETCH (X CVL1 OK)\r\n", "CVL1 OK done\r\n"}, 0, ""},
      {"a longer tag", {"CVL10 BAD\r\n", "CVL1 OK\r\n"}, 0, ""},
      {"NO", {"CVL1 NO [ALERT] not now\r\n"}, 100, ""},
      {"BAD", {"CVL1 BAD Error in IMAP command\r\n"}, 101, ""},
      {"NO whose text holds OK", {"CVL1 NO BOOKING refused\r\n"}, 100, ""},
      {"BAD whose text holds NO", {"CVL1 BAD NOOP unknown\r\n"}, 101, ""},
      {"closed before the tagged line", {"* 3 EXISTS\r\n"}, 1, ""},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("* OK\r\n").Expect("CVL1 NOOP\r\n").Send(c.pieces, 100);
    // Only the closing case hangs up after its pieces, so its tagged line never comes.
    if (c.result == 1) peer.Close();
    peer.Start();
    {
      IMAP session(false, "", 0);
      ASSERT_EQ(Connect(session, peer), 0) << c.what;
      EXPECT_EQ(session.Noop(), c.result) << c.what;
      std::string all;
      for (const std::string& piece : c.pieces) all += piece;
      // GetResponse holds every byte received for the command, also when the command fails.
      EXPECT_EQ(std::string(session.GetResponse()), all) << c.what;
      const std::string error = c.result == 1   ? harness.Msg(22)
                                : c.result == 0 ? harness.Msg(164)
                                                : Refused("NOOP");
      EXPECT_STREQ(session.LastError(), error.c_str()) << c.what;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
  }
}

// Each case starts from a SELECT that set Exists to 12. EXPUNGE lowers it by one per EXPUNGE line,
// in any case, so 12 becomes 9. A refused SELECT leaves it alone. CAPABILITY finds IMAP4rev1 in
// any case, but only in a CAPABILITY line; otherwise the result is 102 with message 153. A refused
// LOGIN gives message 152 rather than the generic refusal.
TEST_F(ImapSessionTest, WhatCommandsTeachTheSession) {
  struct Case {
    const char* what;
    std::function<int(IMAP&)> command;
    std::string expected_line;
    std::string answer;
    int result;
    int exists;         // after the command, from 12 after SELECT
    std::string error;  // "" = message 164 unchanged
  } cases[] = {
      {"EXPUNGE lowers EXISTS by each line", [](IMAP& s) { return s.Expunge(); },
       "CVL2 EXPUNGE\r\n", "* 3 EXPUNGE\r\n* 3 EXPUNGE\r\n* 7 expunge\r\nCVL2 OK\r\n", 0, 9, ""},
      {"SELECT refused keeps EXISTS", [](IMAP& s) { return s.Select("Gone"); },
       "CVL2 SELECT \"Gone\"\r\n", "CVL2 NO Mailbox doesn't exist\r\n", 100, 12, "SELECT"},
      {"SELECT again", [](IMAP& s) { return s.Select("Other"); }, "CVL2 SELECT \"Other\"\r\n",
       "* 0 EXISTS\r\nCVL2 OK\r\n", 0, 0, ""},
      {"capability with IMAP4rev1", [](IMAP& s) { return s.Capability(); },
       "CVL2 CAPABILITY\r\n", "* CAPABILITY SASL-IR imap4REV1 IDLE\r\nCVL2 OK\r\n", 0, 12, ""},
      {"capability without it", [](IMAP& s) { return s.Capability(); }, "CVL2 CAPABILITY\r\n",
       "* CAPABILITY POP3 IDLE\r\n* OK IMAP4rev1\r\nCVL2 OK\r\n", 102, 12, "153"},
      {"login refused", [](IMAP& s) { return s.Login("bob", "wrong"); },
       "CVL2 LOGIN \"bob\" \"wrong\"\r\n", "CVL2 NO [AUTHENTICATIONFAILED] failed\r\n", 100, 12,
       "152"},
      {"copy refused with BAD", [](IMAP& s) { return s.Copy(3, "Sent"); },
       "CVL2 COPY 3 \"Sent\"\r\n", "CVL2 BAD Error\r\n", 101, 12, "COPY"},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    // The SELECT at CVL1 sets up the session, so each command under test goes out as CVL2.
    peer.Send("* OK\r\n")
        .Expect("CVL1 SELECT \"INBOX\"\r\n")
        .Send("* 12 EXISTS\r\nCVL1 OK\r\n")
        .Expect(c.expected_line)
        .Send(c.answer);
    peer.Start();
    {
      IMAP session(false, "", 0);
      ASSERT_EQ(Connect(session, peer), 0) << c.what;
      ASSERT_EQ(session.Select("INBOX"), 0) << c.what;
      EXPECT_EQ(c.command(session), c.result) << c.what;
      EXPECT_EQ(session.Exists, c.exists) << c.what;
      // Maps the case's error field to the text expected: message 164, message 152 or 153, or the
      // generic refusal for that command word.
      std::string error = c.error.empty()    ? harness.Msg(164)
                          : c.error == "152" ? harness.Msg(152)
                          : c.error == "153" ? harness.Msg(153)
                                             : Refused(c.error.c_str());
      EXPECT_STREQ(session.LastError(), error.c_str()) << c.what;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
  }
}

// Each command line in turn, each answered OK under its own tag.
template <size_t count>
void ExpectEachAnsweredOk(ScriptedPeer& peer, const char* const (&lines)[count]) {
  for (const char* line : lines) {
    // The tag is the text before the first space, as in "CVL7" from "CVL7 FETCH 2 UID".
    const std::string tag = std::string(line).substr(0, std::string(line).find(' '));
    peer.Expect(line).Send(tag + " OK\r\n");
  }
}

// Mailbox and login arguments go out quoted, with backslash and double quote each escaped by a
// backslash. Reference and pattern of LIST and the item list of STATUS go out as given. An
// argument holding CR or LF, the UID set "1:*", or a quoted form that grows too long makes the
// command fail with kImapBad and message 265 before anything is sent.
TEST_F(ImapSessionTest, ArgumentsGoOutQuotedOrAreRefusedBeforeSending) {
  ScriptedPeer peer;
  peer.Send("* OK\r\n");
  const char* lines[] = {
      "CVL1 LOGIN \"b\\\\ob\" \"say \\\"hi\\\" now\"\r\n",
      "CVL2 LIST \"\" \"*\"\r\n",
      "CVL3 STATUS \"Sent Items\" (MESSAGES RECENT UNSEEN)\r\n",
      "CVL4 CREATE \"a/\\\"b\\\"\"\r\n",
      "CVL5 RENAME \"Old Name\" \"New Name\"\r\n",
      "CVL6 DELETE \"New Name\"\r\n",
      "CVL7 FETCH 2 UID\r\n",
      "CVL8 STORE 2 +FLAGS.SILENT (\\Deleted)\r\n",
      "CVL9 UID STORE 4711 +FLAGS.SILENT (\\Deleted)\r\n",
      "CVL10 COPY 2 \"Sent Items\"\r\n",
      "CVL11 CLOSE\r\n",
      "CVL12 LOGOUT\r\n",
  };
  ExpectEachAnsweredOk(peer, lines);
  peer.Start();
  {
    IMAP session(false, "", 0);
    ASSERT_EQ(Connect(session, peer), 0);

    // Refused: nothing goes out, no tag is used.
    const std::string refused = harness.Msg(265);
    EXPECT_EQ(session.Login("bob", "secret\r\nCVL9 DELETE INBOX"), kImapBad);
    EXPECT_STREQ(session.LastError(), refused.c_str());
    EXPECT_EQ(session.Select("a\nb"), kImapBad);
    EXPECT_EQ(session.Rename("ok", "b\r"), kImapBad);
    EXPECT_EQ(session.UidStore("1:*"), kImapBad);
    std::vector<ListedMailbox> listed;
    MailboxCounts counts;
    EXPECT_EQ(session.List("\"\"", "*\r\nCVL1 LOGOUT", &listed), kImapBad);
    // Six hundred quotes double to twelve hundred characters once escaped.
    EXPECT_EQ(session.Create(std::string(600, '"').c_str()), kImapBad);  // too long quoted
    EXPECT_STREQ(session.LastError(), refused.c_str());
    // Refused commands use no tag, so the first command sent below is still CVL1.
    EXPECT_EQ(session.TagCounter, 0);

    EXPECT_EQ(session.Login("b\\ob", "say \"hi\" now"), 0);
    EXPECT_EQ(session.List("\"\"", "\"*\"", &listed), 0);
    EXPECT_EQ(session.Status("Sent Items", "(MESSAGES RECENT UNSEEN)", &counts), 0);
    EXPECT_EQ(session.Create("a/\"b\""), 0);
    EXPECT_EQ(session.Rename("Old Name", "New Name"), 0);
    EXPECT_EQ(session.DeleteFolder("New Name"), 0);
    EXPECT_EQ(session.Fetch(2, "UID", 0, 0, nullptr), 0);
    // Store with only a message number sends "+FLAGS.SILENT (\Deleted)", as the expected line
    // shows.
    EXPECT_EQ(session.Store(2), 0);
    EXPECT_EQ(session.UidStore("4711"), 0);
    EXPECT_EQ(session.Copy(2, "Sent Items"), 0);
    EXPECT_EQ(session.CloseMailbox(), 0);
    EXPECT_EQ(session.Logout(), 0);
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// Every command that names a folder sends it in modified UTF-7.
TEST_F(ImapSessionTest, EveryCommandNamingAFolderSendsItInModifiedUtf7) {
  // The code page is set to UTF-8 so the folder names below are read as UTF-8 and sent in modified
  // UTF-7. A plain "&" is written "&-", as in "R&-D", and the LIST wildcard stays outside the
  // encoded run.
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  ScriptedPeer peer;
  peer.Send("* OK\r\n");
  const char* lines[] = {
      "CVL1 LIST \"\" \"&BB8-*\"\r\n",
      "CVL2 STATUS \"&BB8EQAQ4BDIENQRC-\" (MESSAGES)\r\n",
      "CVL3 CREATE \"&BB8EQAQ4BDIENQRC-/&2D3eAA-\"\r\n",
      "CVL4 RENAME \"&BB8EQAQ4BDIENQRC-\" \"R&-D\"\r\n",
      "CVL5 SELECT \"R&-D\"\r\n",
      "CVL6 COPY 1 \"&BB8EQAQ4BDIENQRC-\"\r\n",
      "CVL7 UID COPY 7 \"&BB8EQAQ4BDIENQRC-\"\r\n",
      "CVL8 DELETE \"R&-D\"\r\n",
  };
  ExpectEachAnsweredOk(peer, lines);
  peer.Start();
  {
    IMAP session(false, "", 0);
    ASSERT_EQ(Connect(session, peer), 0);
    std::vector<ListedMailbox> folders;
    EXPECT_EQ(session.List("\"\"", "\"П*\"", &folders), 0);
    MailboxCounts counts;
    EXPECT_EQ(session.Status("Привет", "(MESSAGES)", &counts), 0);
    EXPECT_EQ(session.Create("Привет/😀"), 0);
    EXPECT_EQ(session.Rename("Привет", "R&D"), 0);
    EXPECT_EQ(session.Select("R&D"), 0);
    EXPECT_EQ(session.Copy(1, "Привет"), 0);
    EXPECT_EQ(session.UidCopy("7", "Привет"), 0);
    EXPECT_EQ(session.DeleteFolder("R&D"), 0);
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// A server that lists a name that is not modified UTF-7 (a "&" never closed, raw
// UTF-8) gets it back as it wrote it, so the folder shown can be entered; any other
// name is still encoded.
TEST_F(ImapSessionTest, AFolderListedUndecodedIsNamedAsTheServerWroteIt) {
  // Once LIST has given a name that is not valid modified UTF-7, that name goes out as written,
  // even when typed again, as in UidCopy. A name never listed, like "A&C", is still encoded.
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  ScriptedPeer peer;
  peer.Send("* OK\r\n")
      .Expect("CVL1 LIST \"\" \"*\"\r\n")
      .Send("* LIST () \"/\" \"A&B\"\r\n* LIST () \"/\" \"\xD0\x9F\xD1\x80\"\r\nCVL1 OK\r\n");
  const char* lines[] = {
      "CVL2 SELECT \"A&B\"\r\n",
      "CVL3 STATUS \"\xD0\x9F\xD1\x80\" (MESSAGES)\r\n",
      "CVL4 UID COPY 7 \"A&B\"\r\n",
      "CVL5 CREATE \"A&-C\"\r\n",
  };
  ExpectEachAnsweredOk(peer, lines);
  peer.Start();
  {
    IMAP session(false, "", 0);
    ASSERT_EQ(Connect(session, peer), 0);
    std::vector<ListedMailbox> folders;
    EXPECT_EQ(session.List("\"\"", "\"*\"", &folders), 0);
    ASSERT_EQ(folders.size(), 2u);
    // The display name of the undecodable listing is its raw text.
    EXPECT_EQ(MailboxNameForDisplay(folders[0].name), "A&B");
    EXPECT_EQ(session.Select(MailboxNameForDisplay(folders[0].name).c_str()), 0);
    MailboxCounts counts;
    EXPECT_EQ(session.Status(MailboxNameForDisplay(folders[1].name).c_str(), "(MESSAGES)", &counts), 0);
    EXPECT_EQ(session.UidCopy("7", "A&B"), 0);
    EXPECT_EQ(session.Create("A&C"), 0);
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// Before Connect, every command returns 0, sends nothing and uses no tag. FetchMessage gives no
// data.
TEST_F(ImapSessionTest, CommandsBeforeConnectSendNothingAndSucceed) {
  IMAP session(false, "", 0);
  EXPECT_EQ(session.Login("bob", "secret"), 0);
  EXPECT_EQ(session.Select("INBOX"), 0);
  EXPECT_EQ(session.Noop(), 0);
  EXPECT_EQ(session.Logout(), 0);
  EXPECT_EQ(session.KeepAliveNoop(), 0);
  EXPECT_EQ(session.TagCounter, 0);
  EXPECT_STREQ(session.GetResponse(), "");
  EXPECT_TRUE(session.Responses().empty());
  EXPECT_EQ(session.FetchMessage(1, 10, nullptr), nullptr);
}

// Logged entries: received text between blank lines, each sent command with its time, and the
// session start and end lines. LOGIN arguments show as "* *". The cut-off "CVL2 OK" is not logged
// because that response never completed, and Noop returns 1.
TEST_F(ImapSessionTest, LogShowsExchangesWithLoginMasked) {
  ScriptedPeer peer;
  peer.Send("* OK ready\r\n")
      .Expect("CVL1 LOGIN \"bob\" \"secret\"\r\n")
      .Send("CVL1 OK\r\n")
      .Expect("CVL2 NOOP\r\n")
      .Send("CVL2 OK");  // cut off: not logged as a response
  peer.Close();
  peer.Start();
  const std::string path = harness.BesideModule("imap");
  {
    // true turns the log on; it is written to the path beside the module.
    IMAP session(true, path.c_str(), 0);
    ASSERT_EQ(Connect(session, peer), 0);
    EXPECT_EQ(session.Login("bob", "secret"), 0);
    EXPECT_EQ(session.Noop(), 1);
  }
  // The log ends with the closing line written when the session above left its scope.
  peer.Finish();
  std::string log = corvane_test::ReadFile(path);
  EXPECT_THAT(log, Not(HasSubstr("secret")));
  EXPECT_EQ(WithoutTimes(log),
            "--- Starting IMAP4 session..\n"
            "\n* OK ready\r\n\r\n"
            " > Sending (T): CVL1 LOGIN * *\r\n"
            "\nCVL1 OK\r\n\r\n"
            " > Sending (T): CVL2 NOOP\r\n"
            "--- Closing IMAP4 session..\n");
}

TEST_F(ImapSessionTest, KeepAliveThreadSendsNoopWhenIdleAndYieldsToOthers) {
  ScriptedPeer peer;
  // The keep-alive NOOP comes only after idle time, so the peer is allowed up to 30 seconds to see
  // it.
  peer.set_expect_limit_ms(30000);
  peer.Send("* OK\r\n").Expect("CVL1 NOOP\r\n").Send("CVL1 OK\r\n");
  peer.Start();
  {
    IMAP session(false, "", 1);  // a NOOP every two idle seconds
    ASSERT_EQ(Connect(session, peer), 0);
    // Polls until the keep-alive thread's NOOP reaches the peer, for at most 30 seconds.
    for (int waited = 0; peer.received().empty() && waited < 30000; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its answer is read
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
  EXPECT_EQ(peer.received(), "CVL1 NOOP\r\n");

  // While another holder has the lock, the NOOP is skipped, not delayed.
  ScriptedPeer quiet;
  quiet.Send("* OK\r\n");
  quiet.Start();
  {
    IMAP session(false, "", 0);
    ASSERT_EQ(Connect(session, quiet), 0);
    // Holding the session lock from outside makes KeepAliveNoop return 0 at once, sending nothing
    // and using no tag.
    platform::NamedLock other("IMAP4SessionSemaphore");
    other.Lock();
    EXPECT_EQ(session.KeepAliveNoop(), 0);
    EXPECT_EQ(session.TagCounter, 0);
    other.Unlock();
  }
  EXPECT_THAT(quiet.Finish(), IsEmpty());
  EXPECT_EQ(quiet.received(), "");
}

TEST_F(ImapSessionTest, CancelEndsTheWaitAndEveryLaterCommandFails) {
  ScriptedPeer peer;
  // The peer stays silent for 3 seconds after the NOOP, so only the cancel can end the wait
  // sooner.
  peer.Send("* OK\r\n").Expect("CVL1 NOOP\r\n").Pause(3000);
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(Connect(session, peer), 0);
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Cancelled from another thread while Noop waits for its answer.
    session.Socket.Cancel();
  });
  EXPECT_EQ(session.Noop(), 1);
  breaker.join();
  EXPECT_STREQ(session.LastError(), harness.Msg(22).c_str());
  // After a cancel, later commands fail with 1 even though Connected still reads 1.
  EXPECT_EQ(session.Logout(), 1);
  EXPECT_EQ(session.Connected, 1);
  peer.Finish();
}

TEST_F(ImapSessionTest, AKeepAliveThatFailsWhileTheErrorIsReadTellsWhatHappened) {
  // The host's thread reads the error text, and asks whether the connection still
  // works, while the keep-alive thread writes the one and drops the other.
  ScriptedPeer peer;
  // The peer hangs up once the keep-alive NOOP arrives, so the keep-alive thread sees the
  // connection lost.
  peer.Send("* OK\r\n").Expect("CVL1 NOOP\r\n").Close();
  peer.Start();
  IMAP session(false, "", 1);
  ASSERT_EQ(Connect(session, peer), 0);
  const std::string lost = harness.Msg(22);
  std::string error;
  bool works = true;
  auto start = std::chrono::steady_clock::now();
  // Reads both values over and over, racing the keep-alive thread's writes, until the error is
  // message 22 and the connection no longer works, or 30 seconds pass.
  while ((error != lost || works) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    error = session.LastError();
    works = session.ConnectionWorks();
  }
  EXPECT_EQ(error, lost);
  EXPECT_FALSE(works);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// A LIST answer of 100,000 folders read into its folders in one pass.
TEST_F(ImapSessionTest, ALongListIsReadInOnePass) {
  constexpr int kLines = 100000;
  std::string answer;
  for (int i = 0; i < kLines; ++i) answer += "* LIST () \"/\" \"Folder " + std::to_string(i) + "\"\r\n";
  answer += "CVL1 OK\r\n";
  ScriptedPeer peer;
  // The pattern "*" is passed unquoted and goes out unquoted.
  peer.Send("* OK\r\n").Expect("CVL1 LIST \"\" *\r\n").Send(answer);
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(Connect(session, peer), 0);
  const auto start = std::chrono::steady_clock::now();
  std::vector<ListedMailbox> listed;
  // All 100,000 folders come from one answer, checked below at the first, an inner and the last
  // line.
  ASSERT_EQ(session.List("\"\"", "*", &listed), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(listed.size(), static_cast<size_t>(kLines));
  EXPECT_LT(took, std::chrono::seconds(20));  // a reader that re-scans from the top takes minutes
  for (int i : {0, 7, kLines - 1}) {
    EXPECT_EQ(listed[i].name, "Folder " + std::to_string(i)) << i;
    EXPECT_EQ(listed[i].delimiter, '/');
  }
  peer.Finish();
}

TEST_F(ImapSessionTest, ServerEndingLinesWithBareLfIsUnderstood) {
  Timeout = 30;  // a reader that waits for CRLF would wait this long and fail
  ScriptedPeer peer;
  peer.Send("* OK ready\n")
      .Expect("CVL1 SELECT \"INBOX\"\r\n")
      .Send("* FLAGS (\\Seen)\n* 4 EXISTS\n* 0 RECENT\nCVL1 OK [READ-WRITE] done\n")
      .Expect("CVL2 FETCH 1 RFC822.HEADER\r\n")
      .Send("* 1 FETCH (RFC822.HEADER {12}\nFrom: a@b\r\n\n)\nCVL2 OK\n")
      .Expect("CVL3 FETCH 1 BODY[]<12.4294967295>\r\n")
      .Send("* 1 FETCH (BODY[]<12> {4}\nhi\r\n)\nCVL3 OK\n");
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(Connect(session, peer), 0);
  ASSERT_EQ(session.Select("INBOX"), 0);
  EXPECT_EQ(session.Exists, 4);
  const char* data = session.FetchMessage(1, 16, nullptr);
  ASSERT_NE(data, nullptr);
  // Data is the header's 12 bytes and the body's 4, 16 in all, ending the message, so Partial is
  // 0.
  EXPECT_EQ(std::string(data, session.DataLength), "From: a@b\r\n\nhi\r\n");
  EXPECT_EQ(session.Partial, 0);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// A LIST answer that breaks a limit of the value reader fails the whole LIST: the
// folders answered before it are not given either. The LIST-STATUS form the same.
TEST_F(ImapSessionTest, ListAnswerBeyondALimitFailsTheWholeList) {
  // Sixty nested lists under the default limits; the same answer fails both the plain LIST and
  // LIST with STATUS.
  const std::string deep = std::string(60, '(') + std::string(60, ')');
  for (bool counted : {false, true}) {
    ScriptedPeer peer;
    peer.Send("* OK\r\n")
        .Expect(counted ? "CVL1 LIST \"\" * RETURN (STATUS (MESSAGES))\r\n" : "CVL1 LIST \"\" *\r\n")
        .Send("* LIST () \"/\" first\r\n* STATUS first (MESSAGES 1)\r\n* LIST " + deep +
              " \"/\" deep\r\n* LIST () \"/\" last\r\nCVL1 OK\r\n");
    peer.Start();
    IMAP session(false, "", 0);
    ASSERT_EQ(Connect(session, peer), 0);
    std::vector<ListedMailbox> listed;
    std::vector<MailboxCounts> counts;
    EXPECT_EQ(counted ? session.ListWithCounts("\"\"", "*", "(MESSAGES)", &listed, &counts)
                      : session.List("\"\"", "*", &listed),
              kImapBad);
    // The folder "first", answered before the deep line, is dropped as well.
    EXPECT_TRUE(listed.empty()) << counted;
    EXPECT_TRUE(counts.empty()) << counted;
    EXPECT_TRUE(session.LastAnswerTooLarge()) << counted;
    // Message 340 is the error for an answer too large, which LastAnswerTooLarge also reports.
    EXPECT_STREQ(session.LastError(), harness.Msg(340).c_str());
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

// A response cut in the middle, by a time-out or by the server, leaves a connection
// that no later command may use: its rest would be read as the next answer.
TEST_F(ImapSessionTest, ConnectionCutInTheMiddleOfAResponseIsNeverUsedAgain) {
  // One second, so the 2.5-second pause below passes the time-out.
  Timeout = 1;
  struct Case {
    const char* what;
    bool close;  // the server hangs up; otherwise it stays silent past the time-out
  } cases[] = {{"time-out", false}, {"closed", true}};
  for (const Case& c : cases) {
    ScriptedPeer peer;
    // The LIST answer stops right after announcing a 12-byte literal.
    peer.Send("* OK\r\n").Expect("CVL1 LIST \"\" \"*\"\r\n").Send("* LIST () \"/\" {12}\r\n");
    if (c.close) {
      peer.Close();
    } else {
      peer.Pause(2500).Send("folder\"name)\r\nCVL1 OK\r\n");
    }
    peer.Start();
    IMAP session(false, "", 0);
    ASSERT_EQ(Connect(session, peer), 0);
    std::vector<ListedMailbox> listed;
    // Cut off in the literal, the LIST fails with 1 and gives no folders.
    EXPECT_EQ(session.List("\"\"", "\"*\"", &listed), 1) << c.what;
    EXPECT_TRUE(listed.empty()) << c.what;
    EXPECT_FALSE(session.ConnectionWorks()) << c.what;
    EXPECT_EQ(session.Select("INBOX"), 1) << c.what;
    EXPECT_EQ(session.Noop(), 1) << c.what;
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.what;
    // Later commands fail without sending anything: only the LIST line ever reached the peer.
    EXPECT_EQ(peer.received(), "CVL1 LIST \"\" \"*\"\r\n") << c.what;
  }
}

}  // namespace
}  // namespace corvane
