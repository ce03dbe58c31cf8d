// The SMTP session against the scripted peer, byte for byte: replies complete only on
// their last line, the AUTH mechanism search and the order of AUTH LOGIN and AUTH
// PLAIN, reply codes and their messages, and the log without the password.
#include <chrono>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/net/smtp.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/loopback.h"
#include "tests/support/log_entries.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::ScriptedPeer;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The same string is what the peer expects for AUTH PLAIN, and its encoded part must never appear
// in the log.
const char kPlain[] = "AUTH PLAIN Ym9iAGJvYgBzZWNyZXQ=\r\n";  // bob, bob, secret

// Client side of AUTH LOGIN with the answers given.
void LoginExchange(ScriptedPeer& peer, const char* first, const char* after_user, const char* last) {
  peer.Expect("AUTH LOGIN\r\n").Send(first);
  // A first reply that does not start with 334 ends AUTH LOGIN before the user name is sent, so
  // nothing more is scripted for it.
  if (std::string(first).rfind("334", 0) != 0) return;
  // The user name and password lines are each expected after a reply, whatever that reply's code.
  // A refused user name still gets the password sent.
  peer.Expect("Ym9i\r\n").Send(after_user).Expect("c2VjcmV0\r\n").Send(last);
}

// Timeout is reset to 2 seconds for each test. The failure test changes it and restores it by
// hand, because its cases share one test.
class SmtpTest : public testing::Test {
 protected:
  SmtpTest() { Timeout = 2; }
  std::string Error(int n) { return harness.Msg(n); }
  PluginHarness harness;
};

// Hello sends HELO with the host's name. The first MailFrom returns 1 without writing, so the
// first line the peer gets is the HELO.
TEST_F(SmtpTest, HelloGreetsWithTheHostNameUnderItsStatusWindow) {
  ScriptedPeer peer;
  peer.Send("220 mail.test ESMTP\r\n").ExpectPrefix("HELO ").Send("250 hello\r\n").Expect("MAIL FROM:<me@x.test>\r\n").Send(
      "250 ok\r\n");
  peer.Start();
  {
    SMTP smtp(0, "");
    EXPECT_EQ(smtp.MailFrom("me@x.test"), 1);  // before the hello: nothing sent
    EXPECT_EQ(smtp.Hello("127.0.0.1", peer.port()), 1);
    EXPECT_EQ(smtp.Greeted, 1);
    EXPECT_EQ(smtp.MailFrom("me@x.test"), 1);
    auto boxes = harness.ui.StatusBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Hello and MailFrom each show a status box, with messages 87 and 88 on its second line.
    EXPECT_EQ(boxes[0]->texts[1], harness.Msg(87));
    EXPECT_EQ(boxes[1]->texts[1], harness.Msg(88));
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
  EXPECT_TRUE(harness.ui.screen().empty());
  std::string helo = peer.lines()[0].line;
  // "HELO " is 5 bytes and CR LF 2 more, so a size above 7 means a name was sent. The first blank,
  // CR or LF from index 5 must be the CR at size - 2, so the name is a single word.
  EXPECT_GT(helo.size(), 7u);
  EXPECT_EQ(helo.find_first_of(" \r\n", 5), helo.size() - 2) << helo;  // one word, then CRLF
}

// Before any hello, every command returns 1 and opens no window.
TEST_F(SmtpTest, CommandsBeforeAnyHelloSendNothing) {
  SMTP smtp(0, "");
  EXPECT_EQ(smtp.MailFrom("a@b"), 1);
  EXPECT_EQ(smtp.RcptTo("a@b"), 1);
  EXPECT_EQ(smtp.Data(), 1);
  EXPECT_EQ(smtp.SendText(".\r\n", 1), 1);
  EXPECT_EQ(smtp.Quit(), 1);
  EXPECT_TRUE(harness.ui.calls.empty());
}

// Each 300 ms silence checks that the client sends nothing until the reply's final line arrives.
// HelloAuth greets with EHLO, and AuthMechanisms keeps the words after AUTH.
TEST_F(SmtpTest, MultiLineReplyIsCompleteOnlyWithItsLastLine) {
  ScriptedPeer peer;
  peer.Send("220-first\r\n220-second\r\n")
      .ExpectSilence(300)
      .Send({"220 la", "st\r\n"}, 50)
      .ExpectPrefix("EHLO ")
      .Send("250-mail.test\r\n250-AUTH PLAIN LOGIN\r\n")
      .ExpectSilence(300)
      .Send("250 HELP\r\n")
      .Expect("AUTH LOGIN\r\n")
      .Send("334 VXNlcm5hbWU6\r\n")
      .Expect("Ym9i\r\n")
      .Send("334 UGFzc3dvcmQ6\r\n")
      .Expect("c2VjcmV0\r\n")
      .Send("235 ok\r\n");
  peer.Start();
  SMTP smtp(0, "");
  EXPECT_EQ(smtp.HelloAuth("127.0.0.1", peer.port(), "bob", "secret"), 1);
  EXPECT_STREQ(smtp.AuthMechanisms, "PLAIN LOGIN");
  EXPECT_EQ(smtp.Greeted, 1);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// A final line holding only the code ends its reply. With a 30-second time-out, a session under 5
// seconds shows there was no wait for more text.
TEST_F(SmtpTest, FinalLineOfTheBareCodeEndsTheReplyAtOnce) {
  Timeout = 30;
  ScriptedPeer peer;
  peer.Send("220\r\n").ExpectPrefix("HELO ").Send("250-one\r\n250\r\n").Expect("QUIT\r\n").Send("221\r\n");
  peer.Start();
  SMTP smtp(0, "");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(smtp.Hello("127.0.0.1", peer.port()), 1);
  EXPECT_EQ(smtp.Quit(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// Mechanisms come only from a line whose text starts with AUTH right after the code, and they are
// kept in upper case. If LOGIN is among them, AUTH LOGIN goes first. Otherwise, even when none
// were found, AUTH PLAIN goes first. After a 535, the other mechanism follows on the same
// connection.
TEST_F(SmtpTest, MechanismSearchDecidesWhichAuthGoesFirstAndTheOtherFollows) {
  struct Case {
    const char* ehlo;
    const char* mechanisms;
    bool login_first;
  } cases[] = {
      {"250-mail.test\r\n250-AUTH PLAIN LOGIN\r\n250 OK\r\n", "PLAIN LOGIN", true},
      {"250-mail.test\r\n250-AUTH PLAIN\r\n250 OK\r\n", "PLAIN", false},
      {"250-mail.test\r\n250-auth cram-md5 login\r\n250 OK\r\n", "CRAM-MD5 LOGIN", true},
      {"250-mail.test\r\n250-AUTH=LOGIN PLAIN\r\n250 OK\r\n", "", false},   // "=" is not searched for
      {"250-mail.test\r\n250-X-AUTH LOGIN\r\n250 OK\r\n", "", false},       // not right after the code
      {"250-mail.test AUTH LOGIN\r\n250 OK\r\n", "", false},                // not at the line start
      {"250-mail.test\r\n250 SIZE 1000\r\n", "", false},                     // no AUTH line: both are tried
      {"250 AUTH LOGIN\r\n", "LOGIN", true},                                 // at the start of the text
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("220 hi\r\n").ExpectPrefix("EHLO ").Send(c.ehlo);
    // The first mechanism is refused; the second goes over the same connection.
    if (c.login_first) {
      LoginExchange(peer, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "535 no\r\n");
      peer.Expect(kPlain).Send("235 ok\r\n");
    } else {
      peer.Expect(kPlain).Send("535 no\r\n");
      LoginExchange(peer, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n");
    }
    peer.Start();
    SMTP smtp(0, "");
    EXPECT_EQ(smtp.HelloAuth("127.0.0.1", peer.port(), "bob", "secret"), 1) << c.ehlo;
    EXPECT_STREQ(smtp.AuthMechanisms, c.mechanisms) << c.ehlo;
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.ehlo;
  }
}

// A 235 after the password succeeds even though the user name was refused. When both mechanisms
// fail, HelloAuth returns 0, Greeted stays 0 and LastError holds message 259. A 504 to AUTH LOGIN
// moves straight on to PLAIN.
TEST_F(SmtpTest, AuthFailuresGiveTheLoginMessage) {
  struct Case {
    const char* name;
    std::function<void(ScriptedPeer&)> auth;
    int result;
  } cases[] = {
      {"user name refused, password still sent and accepted",
       [](ScriptedPeer& p) { LoginExchange(p, "334 VXNlcm5hbWU6\r\n", "535 unknown user\r\n", "235 ok\r\n"); }, 1},
      {"both refused",
       [](ScriptedPeer& p) {
         LoginExchange(p, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "535 no\r\n");
         p.Expect(kPlain).Send("535 no\r\n");
       },
       0},
      {"AUTH LOGIN not offered by a 334, PLAIN refused",
       [](ScriptedPeer& p) {
         LoginExchange(p, "504 unrecognized\r\n", "", "");
         p.Expect(kPlain).Send("535 no\r\n");
       },
       0},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("220 hi\r\n").ExpectPrefix("EHLO ").Send("250-x\r\n250 AUTH LOGIN PLAIN\r\n");
    c.auth(peer);
    peer.Start();
    SMTP smtp(0, "");
    EXPECT_EQ(smtp.HelloAuth("127.0.0.1", peer.port(), "bob", "secret"), c.result) << c.name;
    EXPECT_EQ(smtp.Greeted, c.result) << c.name;
    if (c.result == 0) {
      EXPECT_STREQ(smtp.LastError(), Error(259).c_str()) << c.name;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.name;
  }
}

TEST_F(SmtpTest, ReplyCodesAndTheirMessages) {
  struct Case {
    const char* reply;
    int result;
    int message;
  } cases[] = {
      {"250 ok\r\n", 1, 0},          {"251 will forward\r\n", 1, 0}, {"550 no such user\r\n", 0, 65},
      {"502 not here\r\n", 0, 70},   {"421 closing\r\n", 0, 56},     {"553 bad name\r\n", 0, 68},
      {"452-too many\r\n452 recipients\r\n", 0, 59},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Send("220 hi\r\n").ExpectPrefix("HELO ").Send("250 ok\r\n").Expect("RCPT TO:<you@y.test>\r\n").Send(c.reply);
    peer.Start();
    SMTP smtp(0, "");
    ASSERT_EQ(smtp.Hello("127.0.0.1", peer.port()), 1);
    EXPECT_EQ(smtp.RcptTo("you@y.test"), c.result) << c.reply;
    if (c.result == 0) {
      EXPECT_STREQ(smtp.LastError(), Error(c.message).c_str()) << c.reply;
    }
    EXPECT_THAT(peer.Finish(), IsEmpty()) << c.reply;
  }
}

// Each case uses a fresh client: a refused connection gives message 71. A greeting whose last line
// never comes gives 22 after the one-second time-out. A reply with no CR LF before the close is
// still judged by its code and gives 69.
TEST_F(SmtpTest, ConnectionAndReceiveFailures) {
  {
    SMTP smtp(0, "");
    EXPECT_EQ(smtp.Hello("127.0.0.1", corvane_test::FreeLoopbackPort()), 0);
    EXPECT_STREQ(smtp.LastError(), Error(71).c_str());
  }
  {
    // A greeting that never completes: time-out.
    Timeout = 1;
    ScriptedPeer peer;
    peer.Send("220-wait for it\r\n").Pause(2500);
    peer.Start();
    SMTP smtp(0, "");
    EXPECT_EQ(smtp.Hello("127.0.0.1", peer.port()), 0);
    EXPECT_STREQ(smtp.LastError(), Error(22).c_str());
    Timeout = 2;
  }
  {
    // A server that closes: what came is judged.
    ScriptedPeer peer;
    peer.Send("554 no service here").Close();
    peer.Start();
    SMTP smtp(0, "");
    EXPECT_EQ(smtp.Hello("127.0.0.1", peer.port()), 0);
    EXPECT_STREQ(smtp.LastError(), Error(69).c_str());
  }
  {
    // Longer than the reply text: a failed receive, without overflow or waiting.
    Timeout = 30;
    ScriptedPeer peer;
    std::string flood;
    while (flood.size() < 40000) flood += "220-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n";
    peer.Send(flood).Pause(3000);
    peer.Start();
    SMTP smtp(0, "");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(smtp.Hello("127.0.0.1", peer.port()), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not the time-out";
    EXPECT_STREQ(smtp.LastError(), Error(22).c_str());
    EXPECT_EQ(smtp.Socket.Handle, -1);
    Timeout = 2;
  }
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST_F(SmtpTest, AddressWithALineBreakIsNotSent) {
  ScriptedPeer peer;
  peer.Send("220 hi\r\n").ExpectPrefix("HELO ").Send("250 ok\r\n").ExpectSilence(300);
  peer.Start();
  SMTP smtp(0, "");
  ASSERT_EQ(smtp.Hello("127.0.0.1", peer.port()), 1);
  // An address holding CR LF is refused with message 164 before anything is written. The peer's
  // silence checks that no MAIL line went out.
  EXPECT_EQ(smtp.MailFrom("me@x.test>\r\nRCPT TO:<victim@y.test"), 0);
  EXPECT_STREQ(smtp.LastError(), Error(164).c_str());
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(SmtpTest, LogHoldsTheConversationButNeverThePassword) {
  corvane_test::TempDir dir;
  const std::string log = dir.File("corvane.out");
  // AUTH PLAIN is logged as "AUTH PLAIN *" and the password line as "*", while the encoded user
  // name goes in as sent.
  ScriptedPeer peer;
  peer.Send("220 hi\r\n").ExpectPrefix("EHLO ").Send("250-x\r\n250 AUTH PLAIN\r\n").Expect(kPlain).Send("535 no\r\n");
  LoginExchange(peer, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n");
  peer.Expect("DATA\r\n").Send("354 go\r\n").Expect("Subject: t\r\n").Expect("half a line\r\n").Expect(".\r\n").Send(
      "250 queued\r\n");
  peer.Start();
  {
    SMTP smtp(1, log.c_str());
    ASSERT_EQ(smtp.HelloAuth("127.0.0.1", peer.port(), "bob", "secret"), 1);
    ASSERT_EQ(smtp.Data(), 1);
    // Each SendText is its own entry. The half line is shown as "half a line\r\r\n" and the lone
    // LF as "\n". The 250 reply is logged only after the last call, the one passed 1.
    EXPECT_EQ(smtp.SendText("Subject: t\r\n", 0), 1);
    EXPECT_EQ(smtp.SendText("half a line\r", 0), 1);
    EXPECT_EQ(smtp.SendText("\n", 0), 1);
    EXPECT_EQ(smtp.SendText(".\r\n", 1), 1);
  }
  EXPECT_THAT(peer.Finish(), IsEmpty());
  std::string text = ReadFile(log);
  EXPECT_THAT(text, Not(HasSubstr("c2VjcmV0")));
  EXPECT_THAT(text, Not(HasSubstr("Ym9iAGJvYgBzZWNyZXQ=")));
  std::string entries = corvane_test::LogEntries(text);
  // The EHLO entry carries the host's name, so it is cut from the log and spliced into the
  // expected text.
  std::string helo_line = entries.substr(entries.find("|EHLO "));
  helo_line = helo_line.substr(0, helo_line.find('\n') + 1);
  EXPECT_EQ(entries,
            "|Starting SMTP session..\n"
            "|220 hi\r\n" + helo_line +
            "|250-x\r\n250 AUTH PLAIN\r\n"
            "|AUTH PLAIN *\r\n"
            "|535 no\r\n"
            "|AUTH LOGIN\r\n"
            "|334 VXNlcm5hbWU6\r\n"
            "|Ym9i\r\n"
            "|334 UGFzc3dvcmQ6\r\n"
            "|*\r\n"
            "|235 ok\r\n"
            "|DATA\r\n"
            "|354 go\r\n"
            "|Subject: t\r\n"
            "|half a line\r\r\n"
            "|\n"
            "|.\r\n"
            "|250 queued\r\n"
            "|Closing SMTP session..\n");
}

}  // namespace
}  // namespace corvane
