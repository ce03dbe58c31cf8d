// The SMTP session against a real SMTP sink: HELO, AUTH LOGIN and AUTH PLAIN each
// deliver a message that the sink stores byte for byte as sent, with its envelope;
// a refused AUTH gives the login message; the log never holds the password.
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/net/smtp.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/support/log_entries.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/real_servers.h"

namespace corvane {
namespace {

using corvane_test::RealServerBench;
using corvane_test::SmtpSink;
using testing::HasSubstr;
using testing::Not;

// Initialised at namespace scope, so Install runs during static initialisation.
auto* const bench = RealServerBench::Install();

std::string Base64(const std::string& bytes) {
  // The buffer is sized by Base64EncodedSize, and the result is read up to its first NUL.
  std::vector<char> text(Base64EncodedSize(bytes.size()));
  EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size());
  return text.data();
}

// Sends the message line by line, each line that begins with "." given one more, and
// the final dot line; as the message writer does.
int SendMessage(SMTP& smtp, const std::string& message) {
  // Expects every line, the last one included, to end in CRLF. For example, ".first line has a
  // dot\r\n" goes out as "..first line has a dot\r\n".
  for (size_t at = 0; at < message.size();) {
    size_t end = message.find("\r\n", at);
    std::string line = message.substr(at, end + 2 - at);
    if (line[0] == '.') line.insert(0, ".");
    if (smtp.SendText(line.c_str(), 0) != 1) return 0;
    at = end + 2;
  }
  // Only the final dot line is sent with the last argument 1; every message line is sent with 0.
  return smtp.SendText(".\r\n", 1);
}

class SmtpRealServerTest : public testing::Test {
 protected:
  SmtpRealServerTest() { Timeout = 30; }
  corvane_test::PluginHarness harness;
};

TEST_F(SmtpRealServerTest, HeloAuthLoginAndAuthPlainEachDeliverTheMessageAsSent) {
  SmtpSink& both = RealServerBench::sink();  // offers LOGIN and PLAIN: LOGIN goes first
  // A second sink that offers only PLAIN; it is needed because the shared sink's LOGIN is chosen
  // first.
  SmtpSink plain_only("sender", "sink pass", "PLAIN");
  ASSERT_TRUE(plain_only.Start()) << plain_only.error();
  struct Case {
    const char* name;
    SmtpSink* sink;
    bool auth;
    // The expected start of the first logged AUTH entry; for PLAIN the credentials show as "*".
    const char* first_auth_logged;
  } cases[] = {
      {"HELO", &both, false, nullptr},
      {"AUTH LOGIN", &both, true, "AUTH LOGIN\r\n"},
      {"AUTH PLAIN", &plain_only, true, "AUTH PLAIN *\r\n"},
  };
  // Gives each case a distinct Message-ID and filler body.
  unsigned seed = 1;
  for (const Case& c : cases) {
    const std::string message =
        corvane_test::MakeMessage("INBOX", std::string("smtp-") + std::to_string(seed), c.name, "",
                                  ".first line has a dot\r\n" + corvane_test::FillerBody(30000, seed))
            .content;
    ++seed;
    // Each case writes a fresh log that is removed at the end of the loop, so the password checks
    // see only this case's session.
    const std::string log = harness.dir.File("smtp.out");
    // Received only grows, so comparing with the count before the session proves exactly one new
    // delivery.
    const size_t before = c.sink->Received().size();
    {
      // The block ends the SMTP object before the sink and the log are read.
      SMTP smtp(1, log.c_str());
      int greeted = c.auth ? smtp.HelloAuth("127.0.0.1", c.sink->port(), "sender", "sink pass")
                           : smtp.Hello("127.0.0.1", c.sink->port());
      ASSERT_EQ(greeted, 1) << c.name << ": " << smtp.LastError();
      ASSERT_EQ(smtp.MailFrom("sender@corvane.test"), 1) << smtp.LastError();
      ASSERT_EQ(smtp.RcptTo("first@corvane.test"), 1) << smtp.LastError();
      ASSERT_EQ(smtp.RcptTo("second@corvane.test"), 1) << smtp.LastError();
      ASSERT_EQ(smtp.Data(), 1) << smtp.LastError();
      ASSERT_EQ(SendMessage(smtp, message), 1) << c.name << ": " << smtp.LastError();
      EXPECT_EQ(smtp.Quit(), 1) << smtp.LastError();
    }
    auto received = c.sink->Received();
    ASSERT_EQ(received.size(), before + 1) << c.name;
    const corvane_test::SinkMessage& got = received.back();
    // Compared with ==, so a failure prints the two sizes rather than 30000 bytes of text.
    EXPECT_TRUE(got.content == message) << c.name << ": " << got.content.size() << " of " << message.size();
    EXPECT_EQ(got.mail_from, "sender@corvane.test");
    EXPECT_EQ(got.rcpt_to, (std::vector<std::string>{"first@corvane.test", "second@corvane.test"}));
    EXPECT_EQ(got.login, c.auth ? "sender" : "") << c.name;
    const std::string text = corvane_test::ReadFile(log);
    EXPECT_THAT(text, Not(HasSubstr("sink pass")));
    EXPECT_THAT(text, Not(HasSubstr(Base64("sink pass"))));
    // The AUTH PLAIN credentials: 6 + 1 + 6 + 1 + 9 is 23 bytes, NULs included, so the explicit
    // length is needed.
    EXPECT_THAT(text, Not(HasSubstr(Base64(std::string("sender\0sender\0sink pass", 23)))));
    if (c.first_auth_logged != nullptr) {
      const std::string entries = corvane_test::LogEntries(text);
      // The first AUTH entry; the compare starts one byte past its "|".
      size_t auth = entries.find("|AUTH ");
      ASSERT_NE(auth, std::string::npos);
      EXPECT_EQ(entries.compare(auth + 1, std::string(c.first_auth_logged).size(), c.first_auth_logged), 0) << c.name;
    }
    std::remove(log.c_str());
  }
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST_F(SmtpRealServerTest, RefusedAuthGivesTheLoginMessageAndDeliversNothing) {
  SmtpSink& sink = RealServerBench::sink();
  const size_t before = sink.Received().size();
  SMTP smtp(0, "");
  EXPECT_EQ(smtp.HelloAuth("127.0.0.1", sink.port(), "sender", "wrong"), 0);
  // The refusal reports the plugin's message 259.
  EXPECT_STREQ(smtp.LastError(), harness.Msg(259).c_str());
  EXPECT_EQ(smtp.Greeted, 0);
  EXPECT_EQ(smtp.MailFrom("sender@corvane.test"), 1);  // not greeted: nothing is sent
  // Nothing reached the sink, although MailFrom returned 1.
  EXPECT_EQ(sink.Received().size(), before);
}

}  // namespace
}  // namespace corvane
