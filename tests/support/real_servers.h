// Real mail servers for the tests and benchmarks: a Dovecot serving POP3 and IMAP4,
// and an SMTP sink (python3-aiosmtpd). Each runs on free loopback ports with its own
// configuration in a folder of its own under the build tree, and is stopped by its
// PID when it goes, when the program exits, or when the program dies.
//
// A test program starts one bench for all its tests:
//
//   static auto* const bench = corvane_test::RealServerBench::Install();
//   TEST(Pop3, Login) {
//     auto& dovecot = corvane_test::RealServerBench::dovecot();
//     dovecot.AddUser("dan", "pw", corvane_test::StandardMessages());
//     ... connect to 127.0.0.1:dovecot.pop3_port() as dan/pw ...
//   }
//
// Dovecot's facts that shape this (2.3 on Debian): as root it delivers mail as
// nobody, so every seeded file belongs to that user; failed logins do not slow later
// ones (no auth penalty, no failure delay); many connections per user are allowed;
// new mail is seen at the next check, so tests poll with a deadline.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/loopback.h"
#include "tests/support/seed_messages.h"

namespace corvane_test {

class DovecotServer {
 public:
  DovecotServer();
  ~DovecotServer();  // Stop
  DovecotServer(const DovecotServer&) = delete;
  DovecotServer& operator=(const DovecotServer&) = delete;

  // Before Start: TLS with this certificate and key (PEM files), required for every
  // login: implicit on pop3s_port() and imaps_port(), STARTTLS on the clear ports.
  void UseTls(const std::string& certificate, const std::string& key);
  // Starts it and waits until both ports greet; false with the reason in error().
  bool Start();
  void Stop();
  // Adds a user whose mailbox holds the messages (each in its folder). While the server
  // runs it returns once the new user can log in (Dovecot sees a changed user file
  // within about a second).
  void AddUser(const std::string& name, const std::string& password, const std::vector<SeedMessage>& messages);
  // Puts one more message into a folder of a user: new mail.
  void Deliver(const std::string& user, const SeedMessage& message);
  // The folder of a user's mail folder on disk ("INBOX" or another name).
  std::string MaildirOf(const std::string& user, const std::string& folder) const;

  int pop3_port() const { return pop3_port_; }
  int imap_port() const { return imap_port_; }
  int pop3s_port() const { return pop3s_port_; }  // 0 without TLS
  int imaps_port() const { return imaps_port_; }
  const std::string& folder() const { return folder_; }
  const std::string& error() const { return error_; }
  // The end of Dovecot's own log, for failure reports.
  std::string LogTail() const;

 private:
  bool StartOnce();

  std::string folder_;    // configuration, users, mail, log
  std::string base_dir_;  // Dovecot's sockets: short, so under /tmp when needed
  bool own_base_dir_ = false;
  int pop3_port_ = 0;
  int imap_port_ = 0;
  int pop3s_port_ = 0;
  int imaps_port_ = 0;
  std::string tls_certificate_;
  std::string tls_key_;
  unsigned mail_uid_ = 0;
  unsigned mail_gid_ = 0;
  unsigned sequence_ = 0;
  std::string error_;
  ChildProcess process_;
};

struct SinkMessage {
  std::string mail_from;
  std::vector<std::string> rcpt_to;
  std::string login;    // the AUTH user; empty without AUTH
  std::string content;  // as received, after dot-unstuffing
};

class SmtpSink {
 public:
  // Accepts AUTH for this one user, offering the mechanisms named in `mechanisms`:
  // "LOGIN PLAIN", "PLAIN" or "LOGIN".
  SmtpSink(std::string user, std::string password, std::string mechanisms = "LOGIN PLAIN");
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // Before Start: STARTTLS with this certificate and key, or TLS from the first byte
  // when `implicit`.
  void UseTls(const std::string& certificate, const std::string& key, bool implicit);
  bool Start();
  void Stop();
  int port() const { return port_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  const std::string& error() const { return error_; }
  // Every message stored so far, in the order received.
  std::vector<SinkMessage> Received() const;

 private:
  std::string user_;
  std::string password_;
  std::string mechanisms_;
  std::string tls_certificate_;
  std::string tls_key_;
  bool tls_implicit_ = false;
  std::string folder_;
  std::string error_;
  int port_ = 0;
  ChildProcess process_;
};

// One Dovecot and one sink for a whole test program (or benchmark), started before its
// first test and stopped after its last.
class RealServerBench : public testing::Environment {
 public:
  // Registers the bench with GoogleTest; call once, at namespace scope.
  static RealServerBench* Install();
  static DovecotServer& dovecot();
  static SmtpSink& sink();

  void SetUp() override;
  void TearDown() override;

 private:
  DovecotServer* dovecot_ = nullptr;
  SmtpSink* sink_ = nullptr;
};


}  // namespace corvane_test
