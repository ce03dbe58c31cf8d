// TLS under the sessions against the scripted peer: certificates that verify or do not
// (with the certificate box and its three answers, "always" kept with the account), no
// fall-back when STARTTLS is missing, clear-text bytes after the STARTTLS reply thrown
// away, AUTHENTICATE PLAIN where LOGIN is disabled, and a break or a stalled peer
// during the handshake.
#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/compose/connection_security.h"
#include "plugin/config/mailbox_account.h"
#include "plugin/net/cv_socket.h"
#include "plugin/net/imap.h"
#include "plugin/net/mail_client.h"
#include "plugin/net/smtp.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/test_certificates.h"

namespace corvane {
namespace {

using corvane_test::CertificatePair;
using corvane_test::ScriptedPeer;
using corvane_test::TestCertificates;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// The function-local static makes the test certificates once, on first use, and keeps them for the
// whole program; a failure to make them is recorded as a test failure, but the object is still
// returned.
const TestCertificates& Certificates() {
  static TestCertificates* made = [] {
    auto* certificates = new TestCertificates();
    if (!certificates->Make()) ADD_FAILURE() << certificates->error();
    return certificates;
  }();
  return *made;
}

class HandshakeTest : public testing::Test {
 protected:
  HandshakeTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 10;
    CopyText(CAFile, "");
    account = {};
    CopyText(account.MailboxName, "Work");
    CopyText(account.POPserver, "127.0.0.1");
    CopyText(account.SessionLogin, "bob");
    CopyText(account.SessionPassword, "secret");
    account.Security = kAccountSecurityTls;
    CreateMailbox(account);
  }
  // Clearing CAFile again keeps one test's trust in the test CA from reaching the next test.
  ~HandshakeTest() override { CopyText(CAFile, ""); }

  // A POP3 server behind TLS from the first byte that accepts bob.
  static void ScriptPop3OverTls(ScriptedPeer& peer, const CertificatePair& pair) {
    // StartTls comes first in the script, so the handshake precedes even the greeting, as on a
    // port with implicit TLS.
    peer.StartTls(pair.certificate, pair.key)
        .Send("+OK ready\r\n")
        .Expect("USER bob\r\n")
        .Send("+OK\r\n")
        .Expect("PASS secret\r\n")
        .Send("+OK in\r\n")
        .Expect("QUIT\r\n")
        .Send("+OK bye\r\n");
  }

  // Logs in to the peer as the account would; 1 when it worked.
  int Login(const ScriptedPeer& peer, std::string* error = nullptr) {
    // PrepareConnection fills the socket's TLS setup from the account and may ask the user. When
    // it declines, -1 is returned and nothing is dialled. Otherwise the result is
    // MailClient::Login's: 1 on success, 0 on failure.
    MailClient client(0, "", 0);
    if (!PrepareConnection(&client.Socket.Tls, &account, AccountServer::kIncoming)) return -1;
    int result = client.Login("127.0.0.1", "bob", "secret", peer.port());
    if (error != nullptr) *error = client.LastError();
    // The peer's script ends with QUIT, so a successful login must quit for Finish to report the
    // script as fully played.
    if (result == 1) (void)client.Quit();  // only the login is under test
    return result;
  }

  // Picks out the certificate questions, those whose first text is message 362. The UI log is not
  // cleared between logins, so the count is cumulative within a test, which the tests below rely
  // on.
  std::vector<const host::UiCall*> CertificateBoxes() {
    std::vector<const host::UiCall*> boxes;
    for (const host::UiCall* call : harness.ui.Questions()) {
      if (!call->texts.empty() && call->texts[0] == harness.Msg(362)) boxes.push_back(call);
    }
    return boxes;
  }

  corvane_test::PluginHarness harness;
  MailboxAccount account;
};

TEST_F(HandshakeTest, EachCertificateProblemIsShownAndRejectingSendsNothing) {
  const TestCertificates& certificates = Certificates();
  struct Case {
    const char* name;
    CertificatePair pair;
    bool trust_test_ca;
    const char* problem;  // empty: verifies, no box
  };
  // The first two cases use the same server certificate; only trust in the test CA differs. An
  // empty problem means the chain verifies and no box may appear.
  const Case cases[] = {
      {"signed by the trusted test CA", certificates.server(), true, ""},
      {"signed by a CA nobody trusts", certificates.server(), false, "unable to get local issuer certificate"},
      {"for another host name", certificates.wrong_host(), true, "address mismatch"},
      {"expired", certificates.expired(), true, "certificate has expired"},
      {"self-signed", certificates.self_signed(), true, "self-signed certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness.ui.Clear();
    // CAFile is set per case, so a case that does not trust the test CA also drops the trust the
    // previous case set.
    CopyText(CAFile, c.trust_test_ca ? certificates.ca().c_str() : "");
    ScriptedPeer peer;
    ScriptPop3OverTls(peer, c.pair);
    peer.Start();
    // Queues answer 0, Reject, for the certificate box if one comes.
    harness.ui.AnswerMessage(0);  // Reject, if asked
    std::string error;
    const int result = Login(peer, &error);
    // The Finish result is not checked here, because after a rejection the peer's script stops
    // short of USER.
    peer.Finish(2000);
    if (c.problem[0] == '\0') {
      EXPECT_EQ(result, 1);
      EXPECT_THAT(CertificateBoxes(), IsEmpty());
      continue;
    }
    EXPECT_EQ(result, 0);
    // Exactly one box per failing case, since the UI log was cleared at the top of the loop.
    ASSERT_EQ(CertificateBoxes().size(), 1u);
    const host::UiCall& box = *CertificateBoxes()[0];
    EXPECT_THAT(box.texts[1], HasSubstr(c.problem));
    EXPECT_THAT(box.texts[1], HasSubstr("127.0.0.1"));
    // Text 5 is the certificate's fingerprint line.
    EXPECT_THAT(box.texts[5], StartsWith("SHA-256: "));
    // Three buttons, matching the answers used in the next test: 0 Reject, 1 accept once, 2 accept
    // always.
    EXPECT_EQ(box.buttons, 3);
    EXPECT_THAT(error, HasSubstr("could not be made"));
    // Nothing of the login went out.
    EXPECT_EQ(peer.received().find("USER"), std::string::npos);
  }
}

TEST_F(HandshakeTest, SelfSignedAcceptedOnceAsksAgainAcceptedAlwaysIsKeptUntilTheCertificateChanges) {
  const TestCertificates& certificates = Certificates();
  // A negative answer queues nothing; it is for logins that are expected not to ask.
  auto login_answering = [&](const CertificatePair& pair, int answer) {
    ScriptedPeer peer;
    ScriptPop3OverTls(peer, pair);
    peer.Start();
    if (answer >= 0) harness.ui.AnswerMessage(answer);
    const int result = Login(peer);
    // An empty Finish result means every step of the peer's script was played.
    EXPECT_THAT(peer.Finish(), IsEmpty());
    return result;
  };
  // Accept once: the login goes on, nothing is stored, the next connection asks again.
  EXPECT_EQ(login_answering(certificates.self_signed(), 1), 1);
  EXPECT_EQ(CertificateBoxes().size(), 1u);
  // Accepting once stores no fingerprint with the account.
  EXPECT_STREQ(account.Certificate, "");
  // Answer 2 is "accept always"; the box still appears, because nothing was stored by the first
  // answer.
  EXPECT_EQ(login_answering(certificates.self_signed(), 2), 1);
  ASSERT_EQ(CertificateBoxes().size(), 2u);

  // Accept always: the fingerprint shown is stored with the account, in its key too.
  const std::string shown = CertificateBoxes()[1]->texts[5].substr(9);
  EXPECT_EQ(account.Certificate, shown);
  MailboxAccount stored{};
  // Reading the account back from the store shows the fingerprint was saved, not just set on the
  // in-memory copy.
  ReadMailbox(&stored, "Work");
  EXPECT_EQ(stored.Certificate, shown);

  // The same certificate again: no question.
  EXPECT_EQ(login_answering(certificates.self_signed(), -1), 1);
  // Still two boxes: the stored fingerprint matched, so the third login asked nothing.
  EXPECT_EQ(CertificateBoxes().size(), 2u);

  // Another certificate on the same server asks again, and a rejection ends there.
  ScriptedPeer changed;
  // A different self-signed certificate has a different fingerprint, so the stored one no longer
  // matches.
  ScriptPop3OverTls(changed, certificates.other_self_signed());
  changed.Start();
  harness.ui.AnswerMessage(0);
  EXPECT_EQ(Login(changed), 0);
  changed.Finish(2000);
  EXPECT_EQ(CertificateBoxes().size(), 3u);
}

TEST_F(HandshakeTest, StartTlsMissingOrRefusedEndsTheSessionWithoutSendingTheLogin) {
  account.Security = kAccountSecurityStartTls;
  {
    ScriptedPeer peer;
    // POP3: the server refuses STLS. The login must stop with message 360, and STLS must be the
    // only thing the server receives.
    peer.Send("+OK ready\r\n").Expect("STLS\r\n").Send("-ERR not here\r\n");
    peer.Start();
    std::string error;
    EXPECT_EQ(Login(peer, &error), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(error, harness.Msg(360));
    EXPECT_EQ(peer.received(), "STLS\r\n");
  }
  {
    ScriptedPeer peer;
    // IMAP: the capability reply has no STARTTLS, so the client must not try it. Connect fails,
    // and CAPABILITY is all it sent.
    peer.Send("* OK ready\r\n").Expect("CVL1 CAPABILITY\r\n").Send("* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\nCVL1 OK\r\n");
    peer.Start();
    IMAP imap(false, "", 0);
    ASSERT_TRUE(PrepareConnection(&imap.Socket.Tls, &account, AccountServer::kIncoming));
    EXPECT_NE(imap.Connect("127.0.0.1", peer.port()), 0);
    EXPECT_FALSE(imap.ConnectionWorks());
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(std::string(imap.LastError()), harness.Msg(360));
    EXPECT_EQ(peer.received(), "CVL1 CAPABILITY\r\n");
  }
  {
    ScriptedPeer peer;
    // SMTP: the EHLO reply offers no STARTTLS; AUTH must never go out in clear text. The mode is
    // set on the socket directly rather than through PrepareConnection.
    peer.Send("220 hi\r\n").ExpectPrefix("EHLO ").Send("250-sink\r\n250 AUTH PLAIN\r\n");
    peer.Start();
    SMTP smtp(0, "");
    smtp.Socket.Tls.Mode = kSecurityStartTls;
    EXPECT_EQ(smtp.HelloAuth("127.0.0.1", peer.port(), "bob", "secret"), 0);
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(std::string(smtp.LastError()), harness.Msg(360));
    EXPECT_EQ(peer.received().find("AUTH"), std::string::npos);
  }
}

TEST_F(HandshakeTest, BytesAfterTheStartTlsReplyAreNotTakenForEncryptedReplies) {
  // A man in the middle appends a refusal of USER to the go-ahead: read as the reply to
  // the encrypted USER, it would end the login.
  CopyText(CAFile, Certificates().ca().c_str());
  account.Security = kAccountSecurityStartTls;
  ScriptedPeer peer;
  // The injected "-ERR" travels in the same clear-text send as the go-ahead. A login result of 1
  // proves it was discarded, not read as the reply to USER.
  peer.Send("+OK ready\r\n")
      .Expect("STLS\r\n")
      .Send("+OK begin TLS\r\n-ERR injected\r\n")
      .StartTls(Certificates().server().certificate, Certificates().server().key)
      .Expect("USER bob\r\n")
      .Send("+OK\r\n")
      .Expect("PASS secret\r\n")
      .Send("+OK in\r\n")
      .Expect("QUIT\r\n")
      .Send("+OK bye\r\n");
  peer.Start();
  EXPECT_EQ(Login(peer), 1);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(HandshakeTest, ImapAfterStartTlsAsksCapabilitiesAgainAndUsesAuthenticatePlainWhereLoginIsDisabled) {
  CopyText(CAFile, Certificates().ca().c_str());
  account.Security = kAccountSecurityStartTls;
  const CertificatePair server = Certificates().server();
  // base64 of "\0bob\0secret"
  const std::string credentials = "AGJvYgBzZWNyZXQ=";
  {
    SCOPED_TRACE("with SASL-IR: one line");
    ScriptedPeer peer;
    // The greeting already lists capabilities, yet the client asks CAPABILITY itself. After
    // STARTTLS it asks again (CVL3) instead of keeping the pre-TLS list. With SASL-IR, the
    // credentials ride on the AUTHENTICATE line.
    peer.Send("* OK [CAPABILITY IMAP4rev1 STARTTLS] ready\r\n")
        .Expect("CVL1 CAPABILITY\r\n")
        .Send("* CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED\r\nCVL1 OK\r\n")
        .Expect("CVL2 STARTTLS\r\n")
        .Send("CVL2 OK go\r\n")
        .StartTls(server.certificate, server.key)
        .Expect("CVL3 CAPABILITY\r\n")
        .Send("* CAPABILITY IMAP4rev1 SASL-IR LOGINDISABLED AUTH=PLAIN\r\nCVL3 OK\r\n")
        .Expect("CVL4 AUTHENTICATE PLAIN " + credentials + "\r\n")
        .Send("CVL4 OK in\r\n");
    peer.Start();
    IMAP imap(false, "", 0);
    ASSERT_TRUE(PrepareConnection(&imap.Socket.Tls, &account, AccountServer::kIncoming));
    ASSERT_EQ(imap.Connect("127.0.0.1", peer.port()), 0) << imap.LastError();
    EXPECT_TRUE(imap.Socket.Encrypted());
    EXPECT_EQ(imap.Login("bob", "secret"), 0) << imap.LastError();
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
  {
    SCOPED_TRACE("without SASL-IR: after the continuation");
    ScriptedPeer peer;
    // Implicit TLS whose greeting carries the capabilities: no CAPABILITY command is expected.
    // Without SASL-IR, the credentials go on their own line after the "+ " continuation.
    peer.StartTls(server.certificate, server.key)
        .Send("* OK [CAPABILITY IMAP4rev1 LOGINDISABLED AUTH=PLAIN] ready\r\n")
        .Expect("CVL1 AUTHENTICATE PLAIN\r\n")
        .Send("+ \r\n")
        .Expect(credentials + "\r\n")
        .Send("CVL1 OK in\r\n");
    peer.Start();
    // Switched to implicit TLS before PrepareConnection reads the account, to match the peer's
    // TLS-first script.
    account.Security = kAccountSecurityTls;
    IMAP imap(false, "", 0);
    ASSERT_TRUE(PrepareConnection(&imap.Socket.Tls, &account, AccountServer::kIncoming));
    ASSERT_EQ(imap.Connect("127.0.0.1", peer.port()), 0) << imap.LastError();
    EXPECT_EQ(imap.Login("bob", "secret"), 0) << imap.LastError();
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

TEST_F(HandshakeTest, BreakDuringTheHandshakeEndsItAtOnceAndAStalledPeerTimesOut) {
  {
    SCOPED_TRACE("break");
    Timeout = 60;
    ScriptedPeer peer;
    // The peer accepts the connection but never answers the TLS hello, so only the cancel or the
    // time-out can end Connect.
    peer.Pause(20000);  // takes the connection and never answers the hello
    peer.Start();
    CVSocket socket;
    socket.Tls.Mode = kSecurityTls;
    CopyText(socket.Tls.HostName, "127.0.0.1");
    // Waits until the peer has the connection, then 200 ms more, so that Cancel lands during the
    // handshake, not during the TCP connect.
    std::thread breaker([&] {
      while (!peer.connected()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      socket.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Connect("127.0.0.1", peer.port(), 60000), -1);
    const auto spent = std::chrono::steady_clock::now() - start;
    breaker.join();
    // Far below the minute the time-out allows: the break ended the wait.
    EXPECT_LT(spent, std::chrono::seconds(10));
    EXPECT_FALSE(socket.Encrypted());
    // A cancelled handshake leaves no encryption and the socket handle reset to -1.
    EXPECT_EQ(socket.Handle, -1);
    peer.Finish(0);
  }
  {
    SCOPED_TRACE("stall");
    // With a one-unit Timeout, the eight-second pause of the peer outlasts the wait, and Login
    // reports the time-out.
    Timeout = 1;
    ScriptedPeer peer;
    peer.Pause(8000);
    peer.Start();
    std::string error;
    EXPECT_EQ(Login(peer, &error), 0);
    EXPECT_THAT(error, HasSubstr("timed out"));
    peer.Finish(0);
  }
}

TEST_F(HandshakeTest, ClearTextPasswordToAnotherHostAsksOnceAndRemembersTheAnswer) {
  account.Security = kAccountSecurityNone;
  CopyText(account.POPserver, "192.0.2.7");  // documentation address, never reached
  TlsSetup setup;
  // The first question is cancelled: PrepareConnection refuses, and the answer is not remembered,
  // so the next call asks again.
  harness.ui.AnswerMessage(1);  // Cancel
  EXPECT_FALSE(PrepareConnection(&setup, &account, AccountServer::kIncoming));
  harness.ui.AnswerMessage(0);  // Send in clear text
  EXPECT_TRUE(PrepareConnection(&setup, &account, AccountServer::kIncoming));
  // The third call asks nothing: the allowance given by the second is kept on the account.
  EXPECT_TRUE(PrepareConnection(&setup, &account, AccountServer::kIncoming));
  ASSERT_EQ(harness.ui.Questions().size(), 2u);
  EXPECT_THAT(harness.ui.Questions()[0]->texts[1], HasSubstr("192.0.2.7"));
  MailboxAccount stored{};
  ReadMailbox(&stored, "Work");
  // The allowance is saved with the account in the store as ClearTextAllowed = 1.
  EXPECT_EQ(stored.ClearTextAllowed, 1u);
  // This machine and encrypted connections never ask.
  MailboxAccount other = account;
  other.ClearTextAllowed = 0;
  CopyText(other.POPserver, "localhost");
  EXPECT_TRUE(PrepareConnection(&setup, &other, AccountServer::kIncoming));
  CopyText(other.POPserver, "192.0.2.7");
  other.Security = kAccountSecurityStartTls;
  EXPECT_TRUE(PrepareConnection(&setup, &other, AccountServer::kIncoming));
  EXPECT_EQ(harness.ui.Questions().size(), 2u);
}

}  // namespace
}  // namespace corvane
