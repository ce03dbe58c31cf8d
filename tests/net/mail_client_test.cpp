// The POP3 session against the scripted peer, byte for byte: login and its failures,
// STAT and LIST parsing, multi-line replies split anywhere, over-long status lines,
// time-outs and cancel, the session log, and the keep-alive NOOP.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/named_lock.h"
#include "plugin/net/mail_client.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/loopback.h"
#include "tests/support/log_entries.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::ScriptedPeer;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Fixture for every test in this file: each test gets a fresh harness, whose Msg(n) gives the
// expected message texts, and its own private lock folder.
class MailClientTest : public testing::Test {
 protected:
  // The lock folder is made private before any client exists, because clients take named locks, as
  // the keep-alive test shows. Timeout is a shared setting that several tests raise or lower.
  // Setting it back to 2 seconds for each test keeps one test's value out of the next. The
  // time-out test's measured wait bears out the seconds.
  MailClientTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 2;
  }

  // Greeting, USER bob and PASS secret, all accepted.
  static ScriptedPeer& ScriptLogin(ScriptedPeer& peer) {
    // Scripts only the server's side of a successful login, played in order against what the
    // client writes. Returning the peer lets each test chain its own commands after the PASS
    // exchange.
    return peer.Send("+OK POP3 ready\r\n").Expect("USER bob\r\n").Send("+OK\r\n").Expect("PASS secret\r\n").Send(
        "+OK logged in\r\n");
  }
  // Connects to the scripted peer's loopback port with the user and password that ScriptLogin
  // expects. It returns Login's result, which is 1 on success in these tests.
  int Login(MailClient& client, const ScriptedPeer& peer) { return client.Login("127.0.0.1", "bob", "secret", peer.port()); }
  // Text of message number n, compared with what the client leaves in LastError.
  std::string Error(int n) { return harness.Msg(n); }

  // The harness's ui records status boxes, UI calls and what is still on screen. Tests check these
  // after each client has gone.
  PluginHarness harness;
};

TEST_F(MailClientTest, LoginSendsUserAndPassUnderStatusWindow) {
  ScriptedPeer peer;
  ScriptLogin(peer);
  peer.Start();
  {
    // The client sits in its own block so that its destructor has run before the peer and the
    // screen are checked. Zeros in the first and last arguments turn off the log and keep-alive,
    // as the log and keep-alive tests use them.
    MailClient client(0, "", 0);
    EXPECT_EQ(Login(client, peer), 1);
    EXPECT_EQ(client.LoggedIn.load(), 1);
    auto boxes = harness.ui.StatusBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // While logging in, the single status window shows an empty first line and message 92.
    EXPECT_EQ(boxes[0]->texts, (std::vector<std::string>{"", harness.Msg(92)}));
  }
  // An empty result from Finish is what every test takes as the script having run exactly as
  // written.
  EXPECT_THAT(peer.Finish(), IsEmpty());
  // The bytes end at PASS, so destroying a logged-in client sends no QUIT. The empty screen shows
  // that the status window was removed.
  EXPECT_EQ(peer.received(), "USER bob\r\nPASS secret\r\n");
  EXPECT_TRUE(harness.ui.screen().empty());
}

// Each case scripts the server up to the step that fails. It also lists every byte the client must
// have sent by then and the message LastError must hold.
TEST_F(MailClientTest, LoginFailuresNameTheirStep) {
  struct Case {
    const char* name;
    std::function<void(ScriptedPeer&)> script;
    const char* password;
    int message;
    const char* sent;
  } cases[] = {
      {"negative greeting", [](ScriptedPeer& p) { p.Send("-ERR go away\r\n"); }, "secret", 23, ""},
      {"user refused", [](ScriptedPeer& p) { p.Send("+OK\r\n").Expect("USER bob\r\n").Send("-ERR who?\r\n"); }, "secret",
       24, "USER bob\r\n"},
      {"password refused in lower case",
       [](ScriptedPeer& p) {
         // A lower-case "-err" is still taken as a refusal of the password, giving message 25.
         p.Send("+OK\r\n").Expect("USER bob\r\n").Send("+OK\r\n").Expect("PASS secret\r\n").Send("-err wrong\r\n");
       },
       "secret", 25, "USER bob\r\nPASS secret\r\n"},
      {"closed after greeting", [](ScriptedPeer& p) { p.Send("+OK\r\n").Expect("USER bob\r\n").Close(); }, "secret", 22,
       "USER bob\r\n"},
      {"line break in the password", [](ScriptedPeer&) {}, "sec\r\nDELE 1", 164, ""},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    c.script(peer);
    peer.Start();
    {
      MailClient client(0, "", 0);
      // For the password holding CR LF, the client fails with message 164 before writing anything,
      // so the peer does not even receive USER.
      EXPECT_EQ(client.Login("127.0.0.1", "bob", c.password, peer.port()), 0) << c.name;
      EXPECT_STREQ(client.LastError(), Error(c.message).c_str()) << c.name;
      EXPECT_EQ(client.LoggedIn.load(), 0) << c.name;
      EXPECT_EQ(client.Quit(), 1) << c.name;  // never logged in: nothing sent
    }
    // The result of Finish is not checked here, because several scripts end early or are empty.
    // Only the received bytes are compared.
    peer.Finish();
    EXPECT_EQ(peer.received(), c.sent) << c.name;
  }
  // Nothing listens on a free loopback port, so the connection is refused. That leaves message 23,
  // the same one a negative greeting gives.
  MailClient refused(0, "", 0);
  EXPECT_EQ(refused.Login("127.0.0.1", "bob", "secret", corvane_test::FreeLoopbackPort()), 0);
  EXPECT_STREQ(refused.LastError(), Error(23).c_str());
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST_F(MailClientTest, CommandsBeforeLoginSendNothing) {
  ScriptedPeer peer;  // nobody connects
  // Before Login, each command returns 0 without writing, while Quit returns 1. The error left
  // behind is message 164, the same as for a line break in the password.
  MailClient client(0, "", 0);
  EXPECT_EQ(client.Stat(), 0);
  EXPECT_EQ(client.List(), 0);
  EXPECT_EQ(client.Top(1, 0), 0);
  EXPECT_EQ(client.Retrieve(1, 0), 0);
  EXPECT_EQ(client.Delete(1), 0);
  EXPECT_EQ(client.Reset(), 0);
  EXPECT_EQ(client.Noop(), 0);
  EXPECT_EQ(client.Quit(), 1);
  EXPECT_STREQ(client.LastError(), Error(164).c_str());
  EXPECT_FALSE(peer.connected());
  // None of these calls opens a status window, so the UI sees no calls at all.
  EXPECT_TRUE(harness.ui.calls.empty());
}

// The Sizes and Numbers tables exist only when STAT announces more than zero messages. A bare
// "+OK" counts as an empty mailbox, and tabs separate the numbers as blanks do.
TEST_F(MailClientTest, StatFillsCountTotalAndTables) {
  struct Case {
    const char* reply;
    int count;
    uint32_t total;
    bool tables;
  } cases[] = {
      {"+OK 2 320\r\n", 2, 320, true},
      {"+OK 0 0\r\n", 0, 0, false},
      {"+OK\t5\t7000\r\n", 5, 7000, true},
      {"+OK\r\n", 0, 0, false},             // no numbers: an empty mailbox
      {"+OK  3 99\r\n", 3, 3, true},         // the second blank directly follows the first
      {"+OK 3\r\n", 3, 0, true},            // the line ends before the size
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    ScriptLogin(peer).Expect("STAT\r\n").Send(c.reply);
    peer.Start();
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    EXPECT_EQ(client.Stat(), 1) << c.reply;
    EXPECT_EQ(client.Count, c.count) << c.reply;
    // For "+OK  3 99", TotalSize 3 pins where the size is read. Reading starts at the second
    // blank, which there stands just before the count, so the count's digits are read twice and 99
    // is never reached.
    EXPECT_EQ(client.TotalSize, c.total) << c.reply;
    EXPECT_EQ(client.Sizes != nullptr, c.tables) << c.reply;
    EXPECT_EQ(client.Numbers != nullptr, c.tables) << c.reply;
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

// The same two-entry listing is tried after STAT counts of 2 and 1. With 2, both tables fill in
// order. With 1, List refuses with message 16, because the listing holds more entries than STAT
// announced.
TEST_F(MailClientTest, ListFillsTablesAndRefusesMoreEntriesThanCount) {
  for (int count : {2, 1}) {
    ScriptedPeer peer;
    // The LIST reply comes in two separate writes split inside "4000". The size must therefore be
    // read only once its line is complete, giving 4000 and not 40.
    ScriptLogin(peer)
        .Expect("STAT\r\n")
        .Send("+OK " + std::to_string(count) + " 4120\r\n")
        .Expect("LIST\r\n")
        .Send({"+OK 2 messages\r\n1 120\r\n2 40", "00\r\n.\r\n"}, 30);
    peer.Start();
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    ASSERT_EQ(client.Stat(), 1);
    if (count == 2) {
      ASSERT_EQ(client.List(), 1);
      EXPECT_EQ(client.Numbers[0], 1);
      EXPECT_EQ(client.Numbers[1], 2);
      EXPECT_EQ(client.Sizes[0], 120);
      EXPECT_EQ(client.Sizes[1], 4000);
      EXPECT_EQ(client.SizeOf(2), 4000);
      EXPECT_EQ(client.SizeOf(3), 1);  // not listed
    } else {
      EXPECT_EQ(client.List(), 0);
      EXPECT_STREQ(client.LastError(), Error(16).c_str());
    }
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

// The limit is 1000000 messages: 1000001 is refused and exactly 1000000 is accepted. The refusal
// text repeats the count as the server wrote it, even negative or beyond int. After a refusal,
// Count is 0 and no tables exist. A negative size gives message 301 instead.
TEST_F(MailClientTest, StatRefusesCountsNoListingCanHold) {
  struct Case {
    const char* reply;
    std::string error;  // empty: accepted
  } cases[] = {
      {"+OK 2147483647 0\r\n", "The server announces 2147483647 messages; a listing holds at most 1000000."},
      {"+OK 4294967295 8\r\n", "The server announces 4294967295 messages; a listing holds at most 1000000."},
      {"+OK 1000001 8\r\n", "The server announces 1000001 messages; a listing holds at most 1000000."},
      {"+OK -1 0\r\n", "The server announces -1 messages; a listing holds at most 1000000."},
      {"+OK 2 -5\r\n", Error(301)},
      {"+OK 1000000 8\r\n", ""},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    ScriptLogin(peer).Expect("STAT\r\n").Send(c.reply);
    peer.Start();
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    EXPECT_EQ(client.Stat(), c.error.empty() ? 1 : 0) << c.reply;
    if (!c.error.empty()) {
      EXPECT_EQ(std::string(client.LastError()), c.error) << c.reply;
      EXPECT_EQ(client.Count, 0) << c.reply;
      EXPECT_EQ(client.Sizes, nullptr) << c.reply;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

TEST_F(MailClientTest, ListRefusesLinesThatAreNoMessageAndKeepsWhatWasListed) {
  struct Case {
    const char* lines;
    int listed;  // -1: refused with message 21
  } cases[] = {
      {"1 -5\r\n", -1},
      {"1 4294967296\r\n", -1},
      {"-1 5\r\n", -1},
      {"0 5\r\n", -1},
      {"1\r\n", -1},
      {"one 5\r\n", -1},
      {"1 120\r\n2\t4000 extra\r\n", 2},
      {"7 120\r\n", 1},  // fewer lines than STAT counted
  };
  // Each refused line gives message 21: a negative size, a size of 4294967296 (2^32, beyond 32
  // bits), a message number of 0 or less, a missing size, or a number that is not digits. A tab
  // and words after the size are accepted.
  for (const Case& c : cases) {
    ScriptedPeer peer;
    ScriptLogin(peer).Expect("STAT\r\n").Send("+OK 3 9000\r\n").Expect("LIST\r\n").Send(
        std::string("+OK\r\n") + c.lines + ".\r\n");
    peer.Start();
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    ASSERT_EQ(client.Stat(), 1);
    EXPECT_EQ(client.List(), c.listed < 0 ? 0 : 1) << c.lines;
    if (c.listed < 0) {
      EXPECT_STREQ(client.LastError(), Error(21).c_str()) << c.lines;
    } else {
      // A listing shorter than the STAT count lowers Count to the lines listed. So "7 120" ends
      // with Count 1, and Numbers[0] 7 maps to size 120.
      EXPECT_EQ(client.Count, c.listed) << c.lines;
      EXPECT_EQ(client.SizeOf(client.Numbers[0]), 120) << c.lines;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

// Either path fails with message 302, and the stray reply never reaches MessageText. The
// connection is given up: the later Delete returns 0 and no DELE reaches the peer.
TEST_F(MailClientTest, BytesAfterTheEndOfAReplyEndTheConnection) {
  // A stray reply after the message, in the same read: it answers nothing that was
  // asked, so it must neither become part of the message nor answer the next command.
  for (bool retrieve : {true, false}) {
    ScriptedPeer peer;
    ScriptLogin(peer).Expect("STAT\r\n").Send("+OK 1 6\r\n");
    if (retrieve) {
      peer.Expect("RETR 1\r\n").Send("+OK\r\nbody\r\n.\r\n+OK stray\r\n");
    } else {
      peer.Expect("LIST\r\n").Send("+OK\r\n1 6\r\n.\r\n+OK\r\n");
    }
    peer.Start();
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    ASSERT_EQ(client.Stat(), 1);
    EXPECT_EQ(retrieve ? client.Retrieve(1, kRetrieveSilent) : client.List(), 0);
    EXPECT_STREQ(client.LastError(), Error(302).c_str());
    EXPECT_EQ(std::string(client.MessageText()).find("stray"), std::string::npos);
    EXPECT_EQ(client.Delete(1), 0);
    peer.Finish();
    EXPECT_EQ(peer.received().find("DELE"), std::string::npos) << peer.received();
  }
}

// Each command that gets "-ERR" returns 0 and leaves its own message; TOP shares message 31 with
// RETR. Every case logs in afresh, because the reply ends that case's script.
TEST_F(MailClientTest, NegativeRepliesGiveTheirMessages) {
  struct Case {
    std::function<int(MailClient&)> command;
    const char* sent;
    int message;
  } cases[] = {
      {[](MailClient& c) { return c.Stat(); }, "STAT\r\n", 29},
      {[](MailClient& c) { return c.List(); }, "LIST\r\n", 30},
      {[](MailClient& c) { return c.Retrieve(4, kRetrieveSilent); }, "RETR 4\r\n", 31},
      {[](MailClient& c) { return c.Top(4, 10); }, "TOP 4 10\r\n", 31},
      {[](MailClient& c) { return c.Delete(4); }, "DELE 4\r\n", 27},
      {[](MailClient& c) { return c.Reset(); }, "RSET\r\n", 28},
      {[](MailClient& c) { return c.Quit(); }, "QUIT\r\n", 26},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    ScriptLogin(peer).Expect(c.sent).Send("-ERR no\r\n");
    peer.Start();
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    EXPECT_EQ(c.command(client), 0) << c.sent;
    EXPECT_STREQ(client.LastError(), Error(c.message).c_str()) << c.sent;
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
  EXPECT_TRUE(harness.ui.screen().empty());
}

// The server's words after "-ERR " go into LastError with CR and LF each turned into a space, so
// "not now\r\n" becomes "not now" plus two spaces. A refused NOOP leaves the connection usable, as
// the second NOOP shows.
TEST_F(MailClientTest, NegativeNoopKeepsTheServersWordsWithLineEndsAsSpaces) {
  ScriptedPeer peer;
  ScriptLogin(peer).Expect("NOOP\r\n").Send("-ERR not now\r\n").Expect("NOOP\r\n").Send("+OK\r\n");
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  EXPECT_EQ(client.Noop(), 0);
  EXPECT_STREQ(client.LastError(), "not now  ");
  EXPECT_EQ(client.Noop(), 1);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// The pieces of each case go out as separate writes with pauses between them, so every split lands
// in a different receive. This covers a split inside the status line, right after the final dot,
// and before the CR LF that precedes it.
TEST_F(MailClientTest, MultiLineRepliesCompleteWhereverTheyAreSplit) {
  const std::string message = "Subject: dots\r\n\r\n..leading dot\r\nbody\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  } cases[] = {
      {"with its status line in one receive", {"+OK 40 octets\r\n" + message + ".\r\n"}},
      {"terminator split after the dot", {"+OK 40 octets\r\n" + message.substr(0, 20), message.substr(20) + ".", "\r\n"}},
      {"terminator split before the dot", {"+OK 40 octets\r\n" + message.substr(0, message.size() - 2), "\r\n.\r\n"}},
      {"status line split", {"+OK 40", " octets\r", "\n" + message + ".\r\n"}},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    ScriptLogin(peer).Expect("TOP 3 0\r\n").Send(c.pieces, 40).Expect("NOOP\r\n").Send("+OK\r\n");
    peer.Start();
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    ASSERT_EQ(client.Top(3, 0), 1) << c.name;
    // MessageText holds the reply body as sent: the ".." line is kept and the closing ".\r\n" is
    // included. So MessageLength is 38 + 3 = 41 bytes.
    EXPECT_EQ(std::string(client.MessageText()), message + ".\r\n") << c.name;
    EXPECT_EQ(client.MessageLength(), message.size() + 3) << c.name;
    // The connection is still in step: the next command reads its own reply.
    EXPECT_EQ(client.Noop(), 1) << c.name;
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.name;
  }
}

// An end mark directly after the status line makes a complete, empty message, and MessageText is
// then just ".\r\n".
TEST_F(MailClientTest, EmptyMessageIsCompleteWithItsStatusLine) {
  ScriptedPeer peer;
  ScriptLogin(peer).Expect("RETR 1\r\n").Send("+OK\r\n.\r\n");
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  EXPECT_EQ(client.Retrieve(1, kRetrieveSilent), 1);
  EXPECT_EQ(std::string(client.MessageText()), ".\r\n");
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(MailClientTest, RetrieveShowsProgressAndReportsCapacityInSteps) {
  // 5000 bytes in 1000-byte pieces: the reported capacity is the first 2048 + k x 1024 above it.
  std::string body;
  while (body.size() < 4980) body += "0123456789012345678901234567890123456789012345678\r\n";
  // Each body line is 51 bytes, and 98 lines (4998 bytes) are the first to reach 4980. The reply
  // is 5 + 4998 + 3 = 5006 bytes, sent as five 1000-byte pieces and one of 6.
  std::string reply = "+OK\r\n" + body + ".\r\n";
  std::vector<std::string> pieces;
  for (size_t i = 0; i < reply.size(); i += 1000) pieces.push_back(reply.substr(i, 1000));
  ScriptedPeer peer;
  // LIST gives message 7 the reply's full size of 5006. The progress total at the end equals that
  // size, not the 5000 from STAT.
  ScriptLogin(peer).Expect("STAT\r\n").Send("+OK 1 5000\r\n").Expect("LIST\r\n").Send(
      "+OK\r\n7 " + std::to_string(reply.size()) + "\r\n.\r\n").Expect("RETR 7\r\n").Send(pieces, 20);
  peer.Start();
  {
    MailClient client(0, "", 0);
    ASSERT_EQ(Login(client, peer), 1);
    ASSERT_EQ(client.Stat(), 1);
    ASSERT_EQ(client.List(), 1);
    // Clearing the UI leaves only the status boxes from the retrieve. The first box carries the
    // title built from message 81 with "message 7". The last box's third line uses message 82 as a
    // format, read back with sscanf.
    harness.ui.Clear();
    EXPECT_EQ(client.ReplyCapacity, 2048);
    ASSERT_EQ(client.Retrieve(7, 0), 1);
    EXPECT_EQ(std::string(client.MessageText()), body + ".\r\n");
    size_t held = reply.size();
    // The capacity grows from 2048 in 1024-byte steps: (5006 - 2048 + 1024) / 1024 is 3 whole
    // steps. That gives 2048 + 3072 = 5120, the first step above the 5006 bytes held.
    EXPECT_EQ(client.ReplyCapacity, static_cast<int>(2048 + (held - 2048 + 1024) / 1024 * 1024));
    EXPECT_GT(static_cast<size_t>(client.ReplyCapacity), held);
    auto boxes = harness.ui.StatusBoxes();
    ASSERT_GE(boxes.size(), 2u);
    char title[100];
    FormatText(title, sizeof(title), harness.Msg(81).c_str(), "message 7");
    EXPECT_EQ(boxes.front()->texts[0], title);
    int done = 0, total = 0, speed = 0;
    ASSERT_EQ(std::sscanf(boxes.back()->texts[2].c_str(), harness.Msg(82).c_str(), &done, &total, &speed), 3);
    EXPECT_EQ(total, static_cast<int>(reply.size()));
    EXPECT_EQ(done, total);
  }
  EXPECT_TRUE(harness.ui.screen().empty());
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(MailClientTest, OverlongStatusLineFailsWithoutOverflowOrWaiting) {
  // With a 30-second time-out and the peer held open for 3 seconds, a failure within 10 seconds
  // can only come from the 3000-byte status line's length. Waiting is ruled out.
  Timeout = 30;
  ScriptedPeer peer;
  ScriptLogin(peer).Expect("STAT\r\n").Send(std::string(3000, 'x') + "\r\n").Pause(3000);
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.Stat(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not the time-out";
  EXPECT_STREQ(client.LastError(), Error(22).c_str());
  // The connection is given up: later commands fail at once.
  EXPECT_EQ(client.Noop(), 0);
  // A handle of -1 shows that the socket was closed when the line was refused.
  EXPECT_EQ(client.Socket.Handle, -1);
}

// The LIST reply stops before its end mark. With Timeout at 1, the client waits at least a second
// and then fails with message 22.
TEST_F(MailClientTest, SilentServerTimesOutAndEveryLaterCommandFailsAtOnce) {
  Timeout = 1;
  ScriptedPeer peer;
  ScriptLogin(peer).Expect("LIST\r\n").Send("+OK\r\n1 100\r\n").Pause(2500);
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.List(), 0);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1000));
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_STREQ(client.LastError(), Error(22).c_str());
  // At once, not after another time-out.
  Timeout = 30;
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.Reset(), 0);
  EXPECT_EQ(client.Quit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST_F(MailClientTest, CancelDuringRetrieveEndsItWithAFailedReceive) {
  Timeout = 30;
  ScriptedPeer peer;
  MailClient client(0, "", 0);
  // The peer thread calls Socket.Cancel after sending part of the message, while the test thread
  // is blocked inside Retrieve.
  ScriptLogin(peer).Expect("RETR 1\r\n").Send("+OK\r\npart of it\r\n").Pause(300).Do([&] { client.Socket.Cancel(); }).Pause(
      2000);
  peer.Start();
  ASSERT_EQ(Login(client, peer), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.Retrieve(1, kRetrieveSilent), 0);
  // Retrieve fails with message 22 long before the 30-second time-out, and the Delete that follows
  // fails too.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not the time-out";
  EXPECT_STREQ(client.LastError(), Error(22).c_str());
  EXPECT_EQ(client.Delete(1), 0);
}

// A first argument of 1 with a path turns on the session log. In the entries as LogEntries renders
// them, PASS is written as "PASS *" and a multi-line reply is one entry.
TEST_F(MailClientTest, LogHoldsEveryExchangeWithThePasswordMasked) {
  corvane_test::TempDir dir;
  const std::string log = dir.File("corvane.pop");
  ScriptedPeer peer;
  ScriptLogin(peer).Expect("TOP 1 0\r\n").Send("+OK\r\nSubject: x\r\n\r\n.\r\n").Expect("QUIT\r\n").Send("+OK bye\r\n");
  peer.Start();
  {
    MailClient client(1, log.c_str(), 0);
    ASSERT_EQ(Login(client, peer), 1);
    ASSERT_EQ(client.Top(1, 0), 1);
    ASSERT_EQ(client.Quit(), 1);
  }
  // The client's block has already ended here, so the closing entry is in the file when it is
  // read.
  EXPECT_THAT(peer.Finish(), IsEmpty());
  std::string text = ReadFile(log);
  EXPECT_THAT(text, Not(HasSubstr("secret")));
  EXPECT_EQ(corvane_test::LogEntries(text),
            "|Starting MailClient..\n"
            "|+OK POP3 ready\r\n"
            "|USER bob\r\n"
            "|+OK\r\n"
            "|PASS *\r\n"
            "|+OK logged in\r\n"
            "|TOP 1 0\r\n"
            "|+OK\r\nSubject: x\r\n\r\n.\r\n"
            "|QUIT\r\n"
            "|+OK bye\r\n"
            "|Closing MailClient..\n");
}

// Both clients name the same log file. Only one Starting and Closing pair appears, so the second
// client wrote nothing to it.
TEST_F(MailClientTest, SecondSessionCannotOpenTheLogAndWritesNone) {
  corvane_test::TempDir dir;
  const std::string log = dir.File("corvane.pop");
  {
    MailClient first(1, log.c_str(), 0);
    MailClient second(1, log.c_str(), 0);
  }
  EXPECT_EQ(corvane_test::LogEntries(ReadFile(log)), "|Starting MailClient..\n|Closing MailClient..\n");
}

// An existing log at mode 0644 is narrowed to 0600 when the client opens it. The older entries
// stay at the start, so the file was appended to.
TEST_F(MailClientTest, ALogReadableByOthersIsMadePrivateWhenOpened) {
  corvane_test::TempDir dir;
  const std::string log = dir.File("corvane.pop");
  corvane_test::WriteFile(log, "older entries\r\n");
  ASSERT_EQ(chmod(log.c_str(), 0644), 0);
  { MailClient client(1, log.c_str(), 0); }
  struct stat info;
  ASSERT_EQ(stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(log).rfind("older entries\r\n", 0), 0u) << "appended to, not replaced";
}

// A last argument of 1 starts the keep-alive thread. Five lines arrive in all: USER, PASS and
// three NOOPs.
TEST_F(MailClientTest, KeepAliveSendsNoopEveryPeriodPlusOneWhileIdleAndNoneWhileLocked) {
  ScriptedPeer peer;
  // Idle: NOOPs about 2 s apart. Then the lock is held elsewhere for 4.5 s: none.
  ScriptLogin(peer);
  for (int i = 0; i < 2; ++i) peer.Expect("NOOP\r\n").Send("+OK\r\n");
  // While the peer thread holds this named lock, the client sends no NOOP. The peer checks 4.5
  // seconds of silence before releasing the lock and waiting for the third NOOP.
  platform::NamedLock other("POP3SessionSemaphore");
  peer.Do([&] { other.Lock(); }).ExpectSilence(4500).Do([&] { other.Unlock(); }).Expect("NOOP\r\n").Send("+OK\r\n");
  peer.Start();
  // Not logged in yet: the thread's NOOPs are not sent.
  MailClient client(0, "", 1);
  // The keep-alive thread runs for 2.5 seconds before Login. The first received line is still
  // USER, so no NOOP went out before login.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ASSERT_EQ(Login(client, peer), 1);
  EXPECT_THAT(peer.Finish(20000), IsEmpty());
  auto lines = peer.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].line, "USER bob\r\n");
  // The thread counts idle seconds of at least a second each; a loaded machine only
  // makes the gaps longer, so only their lower ends are exact.
  EXPECT_GE(lines[3].ms - lines[2].ms, 1500);
  EXPECT_GE(lines[4].ms - lines[3].ms, 4500);  // none while the lock was held
}

// The keep-alive thread's refused NOOP leaves the server's words in LastError, with CR LF turned
// into two spaces as for a refused Noop.
TEST_F(MailClientTest, AKeepAliveThatFailsWhileTheErrorIsReadGivesTheServersWords) {
  // The host's thread reads the error text while the keep-alive thread writes it.
  ScriptedPeer peer;
  ScriptLogin(peer).Expect("NOOP\r\n").Send("-ERR mailbox busy\r\n");
  peer.Start();
  MailClient client(0, "", 1);
  ASSERT_EQ(Login(client, peer), 1);
  std::string error;
  auto start = std::chrono::steady_clock::now();
  // LastError is polled for up to 30 seconds, until it starts with "mailbox busy".
  while (error.rfind("mailbox busy", 0) != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    error = client.LastError();
  }
  EXPECT_EQ(error, "mailbox busy  ");
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// What TopEach handed over: the text of each position, "<none>" for a negative reply.
struct Headers {
  // Indexed by position in the numbers passed to TopEach, not by message number.
  std::vector<std::string> texts;
  MailClient::HeaderSink sink() {
    return [this](int position, const char* text, size_t length) {
      // Grows the vector so that any position can be stored. Positions that are never handed over
      // stay empty strings.
      if (texts.size() <= static_cast<size_t>(position)) texts.resize(static_cast<size_t>(position) + 1);
      // A null text marks a negative reply for that position.
      texts[static_cast<size_t>(position)] = text != nullptr ? std::string(text, length) : "<none>";
    };
  }
};

// The CAPA reply names PIPELINING, so all three TOP commands must arrive together before any
// reply. The replies are split inside an end mark, and the "-ERR" for message 5 shares a read with
// the start of the reply for 9. The sink gets null for 5, yet TopEach returns 1. Each text holds
// the header lines and the ".\r\n" end.
TEST_F(MailClientTest, HeadersGoOutTogetherWhereCapaAnnouncesPipeliningAndRepliesAreTakenInOrder) {
  ScriptedPeer peer;
  ScriptLogin(peer)
      .Expect("CAPA\r\n")
      .Send("+OK\r\nTOP\r\nPIPELINING\r\n.\r\n")
      .ExpectBytes("TOP 3 0\r\nTOP 5 0\r\nTOP 9 0\r\n")  // all of them before any reply
      // A reply split inside its end mark, an error in the middle, the next one in the same read.
      .Send({"+OK\r\nSubject: a\r\n\r\n.\r", "\n-ERR no such message\r\n+OK\r\nSubject: c\r\n", "\r\n.\r\n"}, 50)
      .Expect("TOP 5 0\r\n")  // CAPA is asked once a session
      .Send("+OK\r\nSubject: b\r\n\r\n.\r\n")
      .Expect("NOOP\r\n")
      .Send("+OK\r\n");
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  const int numbers[] = {3, 5, 9};
  Headers first;
  EXPECT_EQ(client.TopEach(numbers, 3, 0, first.sink()), 1);
  EXPECT_EQ(first.texts, (std::vector<std::string>{"Subject: a\r\n\r\n.\r\n", "<none>", "Subject: c\r\n\r\n.\r\n"}));
  Headers again;
  // This second call sends no CAPA: the answer is kept for the rest of the session.
  EXPECT_EQ(client.TopEach(numbers + 1, 1, 0, again.sink()), 1);
  EXPECT_EQ(again.texts, std::vector<std::string>{"Subject: b\r\n\r\n.\r\n"});
  EXPECT_EQ(client.Noop(), 1) << "still in step";
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(MailClientTest, WithoutPipeliningOnlyAWindowOfCommandsIsInFlight) {
  // A server that reads one command at a time must never find more than a few KB of
  // commands waiting: the client sends the next ones only as replies come back.
  constexpr int kCount = 1000;
  std::vector<int> numbers;
  std::string commands, replies;
  for (int n = 1; n <= kCount; ++n) {
    numbers.push_back(n);
    commands += "TOP " + std::to_string(n) + " 0\r\n";
    replies += "+OK\r\nSubject: " + std::to_string(n) + "\r\n\r\n.\r\n";
  }
  size_t window = 0;
  // The window is the longest prefix of the commands that ends at a line end below byte 4096.
  // Commands take 9 bytes each for 1 to 9, 10 bytes for 10 to 99 and 11 bytes above. So 981 bytes
  // cover 1 to 99, and 283 more reach 4094 bytes: TOP 1 through TOP 382.
  for (size_t next = 0; (next = commands.find('\n', window)) != std::string::npos && next < 4096;) window = next + 1;
  ScriptedPeer peer;
  // The CAPA refusal leaves pipelining off. The peer checks that nothing beyond the first window
  // arrives during 300 ms before it sends all the replies, and only then are the remaining
  // commands expected.
  ScriptLogin(peer)
      .Expect("CAPA\r\n")
      .Send("-ERR unknown command\r\n")
      .ExpectBytes(commands.substr(0, window))
      .ExpectSilence(300)
      .Send(replies)
      .ExpectBytes(commands.substr(window))
      .Expect("NOOP\r\n")
      .Send("+OK\r\n");
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  Headers headers;
  EXPECT_EQ(client.TopEach(numbers.data(), kCount, 0, headers.sink()), 1);
  ASSERT_EQ(headers.texts.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(headers.texts[static_cast<size_t>(i)], "Subject: " + std::to_string(i + 1) + "\r\n\r\n.\r\n");
  }
  EXPECT_EQ(client.Noop(), 1);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// With two TOPs in flight, the server closes after one full reply and part of the next. TopEach
// returns 0 with message 22, and the sink has received only the first header.
TEST_F(MailClientTest, AListingCutOffOnTheWayGivesTheHeadersThatCame) {
  ScriptedPeer peer;
  ScriptLogin(peer)
      .Expect("CAPA\r\n")
      .Send("+OK\r\nPIPELINING\r\n.\r\n")
      .ExpectBytes("TOP 1 0\r\nTOP 2 0\r\n")
      .Send("+OK\r\nSubject: a\r\n\r\n.\r\n+OK\r\nSubj")
      .Close();
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  const int numbers[] = {1, 2};
  Headers headers;
  EXPECT_EQ(client.TopEach(numbers, 2, 0, headers.sink()), 0);
  EXPECT_EQ(headers.texts, std::vector<std::string>{"Subject: a\r\n\r\n.\r\n"});
  EXPECT_STREQ(client.LastError(), Error(22).c_str());
  peer.Finish();
}

// RetrieveInto hands its writer the message unstuffed and without its end mark. This holds even
// with splits after the leading dot and inside the end mark: ".." becomes "." and ".\r\n" is
// dropped. The size is the 7 bytes handed over.
TEST_F(MailClientTest, AMessageStreamsOutUnstuffedWhereverItsPiecesBreak) {
  ScriptedPeer peer;
  ScriptLogin(peer)
      .Expect("RETR 1\r\n")
      .Send({"+OK 9 octets\r\n.", ".a\r", "\nb\r\n.", "\r", "\n"}, 30)
      .Expect("RETR 2\r\n")
      .Send("+OK\r\nlost\r\n.\r\n")
      .Expect("NOOP\r\n")
      .Send("+OK\r\n");
  peer.Start();
  MailClient client(0, "", 0);
  ASSERT_EQ(Login(client, peer), 1);
  std::string file;
  size_t size = 0;
  EXPECT_EQ(client.RetrieveInto(1, kRetrieveSilent, [&file](const char* b, size_t n) { return file.append(b, n), true; },
                                &size), 1);
  EXPECT_EQ(file, ".a\r\nb\r\n");
  EXPECT_EQ(size, file.size());
  // A writer that gives up (a full disk): the reply is still read to its end.
  int calls = 0;
  // A writer that returns false is called only once. The reply is still read to its end, the size
  // is still the message's 6 bytes, and the call returns 1.
  EXPECT_EQ(client.RetrieveInto(2, kRetrieveSilent, [&calls](const char*, size_t) { return ++calls, false; }, &size), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(client.Noop(), 1) << "still in step";
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

}  // namespace
}  // namespace corvane
