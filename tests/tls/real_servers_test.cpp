// TLS against the real servers: Dovecot requiring TLS (implicit on its pop3s and imaps
// ports, STARTTLS on the clear ones) and the SMTP sink with STARTTLS and with TLS from
// the first byte. The certificates come from a test CA trusted through the extra CA
// file, so none of them needs the user's answer.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/net/imap.h"
#include "plugin/net/mail_client.h"
#include "plugin/net/smtp.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"
#include "tests/support/seed_messages.h"
#include "tests/support/test_certificates.h"

namespace corvane {
namespace {

using corvane_test::DovecotServer;
using corvane_test::SmtpSink;
using corvane_test::TestCertificates;
using testing::HasSubstr;

// Counts certificate questions. The callback always rejects, so an unexpected question both shows
// up in the count and stops that connection.
int questions_asked = 0;
CertificateAnswer CountQuestion(void*, const CertificateFacts&) {
  ++questions_asked;
  return CertificateAnswer::kReject;
}

// One set of certificates and servers for the whole program.
struct TlsServers {
  TestCertificates certificates;
  DovecotServer dovecot;
  // Both sinks accept the same login, "sender" / "sink pass", which the SMTP test uses and then
  // looks for in the log.
  SmtpSink starttls_sink{"sender", "sink pass"};
  SmtpSink tls_sink{"sender", "sink pass"};
  std::vector<corvane_test::SeedMessage> messages;
};

TlsServers* servers = nullptr;

class TlsServerEnvironment : public testing::Environment {
 public:
  // Runs once before the first test. The servers and messages stay up for all tests through the
  // global pointer, and TearDown deletes them.
  void SetUp() override {
    servers = new TlsServers();
    ASSERT_TRUE(servers->certificates.Make()) << servers->certificates.error();
    const auto pair = servers->certificates.server();
    servers->dovecot.UseTls(pair.certificate, pair.key);
    // The test further down expects the largest seeded message to exceed 1 << 20 = 1,048,576
    // bytes.
    servers->messages = corvane_test::StandardMessages(1 << 20);
    servers->dovecot.AddUser("dan", "pw", servers->messages);
    ASSERT_TRUE(servers->dovecot.Start()) << servers->dovecot.error();
    // The flag is false for the STARTTLS sink and true for the sink with TLS from the first byte,
    // matching the modes each is paired with below.
    servers->starttls_sink.UseTls(pair.certificate, pair.key, false);
    servers->tls_sink.UseTls(pair.certificate, pair.key, true);
    ASSERT_TRUE(servers->starttls_sink.Start()) << servers->starttls_sink.error();
    ASSERT_TRUE(servers->tls_sink.Start()) << servers->tls_sink.error();
  }
  void TearDown() override {
    delete servers;
    servers = nullptr;
  }
};

// Registering at static initialisation lets Google Test run SetUp before any test; Google Test
// takes ownership of the environment.
auto* const environment = testing::AddGlobalTestEnvironment(new TlsServerEnvironment);

class RealTlsTest : public testing::Test {
 protected:
  RealTlsTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 30;
    // The counter is global, so it is reset for each test.
    questions_asked = 0;
  }
  void Secure(CVSocket& socket, int mode) {
    socket.Tls.Mode = mode;
    CopyText(socket.Tls.HostName, "127.0.0.1");
    CopyText(socket.Tls.ExtraCaFile, servers->certificates.ca().c_str());
    socket.Tls.Ask = CountQuestion;
  }
  corvane_test::PluginHarness harness;
};

TEST_F(RealTlsTest, Pop3OverTlsAndStartTlsLogsInAndDownloadsTheMessageIntact) {
  struct Case {
    const char* name;
    int mode;
    int port;
  };
  const Case cases[] = {{"implicit", kSecurityTls, servers->dovecot.pop3s_port()},
                        {"STARTTLS", kSecurityStartTls, servers->dovecot.pop3_port()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = harness.dir.File(std::string("pop-") + c.name + ".log");
    {
      // The inner block ends the client before its log file is read.
      MailClient client(1, log.c_str(), 0);
      Secure(client.Socket, c.mode);
      ASSERT_EQ(client.Login("127.0.0.1", "dan", "pw", c.port), 1) << client.LastError();
      EXPECT_TRUE(client.Socket.Encrypted());
      ASSERT_EQ(client.Stat(), 1);
      ASSERT_EQ(client.List(), 1);
      ASSERT_GT(client.Count, 0);
      const int last = client.Count;
      // Fetches the last message listed, through its server number in Numbers.
      ASSERT_EQ(client.Retrieve(client.Numbers[last - 1], kRetrieveSilent), 1) << client.LastError();
      // The retrieved bytes go through Unstuff before the byte-for-byte comparison with the seed
      // found by its Message-ID.
      const std::string text = corvane_test::Unstuff(std::string(client.MessageText(), client.MessageLength()));
      const corvane_test::SeedMessage* seed = corvane_test::FindByMessageId(servers->messages, text);
      ASSERT_NE(seed, nullptr);
      EXPECT_TRUE(text == seed->content);
      EXPECT_EQ(client.Quit(), 1);
    }
    // The log line names the negotiated TLS version.
    EXPECT_THAT(corvane_test::ReadFile(log), HasSubstr("--- TLS: TLSv1."));
    EXPECT_EQ(questions_asked, 0);
  }
}

TEST_F(RealTlsTest, ImapOverTlsAndStartTlsLogsInSelectsAndDownloadsTheMessagesIntact) {
  struct Case {
    const char* name;
    int mode;
    int port;
  };
  const Case cases[] = {{"implicit", kSecurityTls, servers->dovecot.imaps_port()},
                        {"STARTTLS", kSecurityStartTls, servers->dovecot.imap_port()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMAP imap(false, "", 0);
    Secure(imap.Socket, c.mode);
    ASSERT_EQ(imap.Connect("127.0.0.1", c.port), 0) << imap.LastError();
    ASSERT_EQ(imap.Login("dan", "pw"), 0) << imap.LastError();
    ASSERT_EQ(imap.Capability(), 0);
    ASSERT_EQ(imap.Select("INBOX"), 0) << imap.LastError();
    EXPECT_GT(imap.Exists, 0);
    EXPECT_TRUE(imap.Socket.Encrypted());
    // The largest message's text is far more than one TLS record: it arrives in many.
    size_t largest = 0;
    // IMAP message numbers run from 1 to Exists.
    for (int n = 1; n <= imap.Exists; ++n) {
      const char* data = imap.FetchMessage(n, 0, nullptr);
      ASSERT_NE(data, nullptr) << n << ": " << imap.LastError();
      const std::string message(data, static_cast<size_t>(imap.DataLength));
      const corvane_test::SeedMessage* seed = corvane_test::FindByMessageId(servers->messages, message);
      ASSERT_NE(seed, nullptr) << n;
      EXPECT_TRUE(message == seed->content) << n;
      // Partial 0 means the whole message was fetched, not a part of it.
      EXPECT_EQ(imap.Partial, 0) << n;
      largest = std::max(largest, message.size());
    }
    EXPECT_GT(largest, 1u << 20);
    EXPECT_EQ(imap.Logout(), 0);
  }
  EXPECT_EQ(questions_asked, 0);
}

TEST_F(RealTlsTest, SmtpWithStartTlsAndImplicitTlsDeliversTheMessage) {
  struct Case {
    const char* name;
    int mode;
    SmtpSink* sink;
  };
  const Case cases[] = {{"STARTTLS", kSecurityStartTls, &servers->starttls_sink},
                        {"implicit", kSecurityTls, &servers->tls_sink}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = harness.dir.File(std::string("smtp-") + c.name + ".log");
    const std::string subject = std::string("Subject: over ") + c.name;
    {
      SMTP smtp(1, log.c_str());
      Secure(smtp.Socket, c.mode);
      ASSERT_EQ(smtp.HelloAuth("127.0.0.1", c.sink->port(), "sender", "sink pass"), 1) << smtp.LastError();
      ASSERT_EQ(smtp.MailFrom("me@example.test"), 1) << smtp.LastError();
      ASSERT_EQ(smtp.RcptTo("you@example.test"), 1) << smtp.LastError();
      ASSERT_EQ(smtp.Data(), 1) << smtp.LastError();
      // The second argument is 0 for the body and 1 for the final ".\r\n" that ends DATA.
      ASSERT_EQ(smtp.SendText((subject + "\r\n\r\nhello over TLS\r\n").c_str(), 0), 1);
      ASSERT_EQ(smtp.SendText(".\r\n", 1), 1) << smtp.LastError();
      EXPECT_EQ(smtp.Quit(), 1) << smtp.LastError();
    }
    // The last message the sink received is taken as this case's delivery.
    const auto received = c.sink->Received();
    ASSERT_FALSE(received.empty());
    EXPECT_THAT(received.back().content, HasSubstr(subject));
    EXPECT_EQ(received.back().login, "sender");
    const std::string logged = corvane_test::ReadFile(log);
    EXPECT_THAT(logged, HasSubstr("--- TLS: TLSv1."));
    // The password must not appear in the session log.
    EXPECT_THAT(logged, testing::Not(HasSubstr("sink pass")));
  }
  EXPECT_EQ(questions_asked, 0);
}

}  // namespace
}  // namespace corvane
