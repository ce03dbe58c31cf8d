// The setup of `make demo`, shared by the demo program and the end-to-end tests that
// use Corvane as a newcomer would: the project's own Dovecot and SMTP sink on loopback
// ports, the demo user's mailbox seeded with sample mail (INBOX, Archive, Lists), two
// mailbox accounts (POP3 and IMAP4 on the same mailbox, the sink as their outgoing
// server, logins stored) written into a registry of its own, and a folder of sample
// files for the file panel. Every connection is encrypted: the servers get a throw-away
// CA and server certificate made at start, and the plugin trusts that CA through its
// extra CA file setting (IMAP4 with TLS from the first byte, POP3 and SMTP with
// STARTTLS).
#pragma once

#include <string>
#include <vector>

#include "tests/support/real_servers.h"
#include "tests/support/seed_messages.h"
#include "tests/support/test_certificates.h"

namespace corvane_test {

inline constexpr const char* kDemoImapMailbox = "IMAP4 demo";
inline constexpr const char* kDemoPop3Mailbox = "POP3 demo";
inline constexpr const char* kDemoUser = "demo";
inline constexpr const char* kDemoPassword = "demo";
inline constexpr const char* kDemoAddress = "demo@corvane.test";

class DemoSetup {
 public:
  DemoSetup();
  ~DemoSetup();  // stops the servers
  DemoSetup(const DemoSetup&) = delete;
  DemoSetup& operator=(const DemoSetup&) = delete;

  // Starts Dovecot with the sample mail and the sink; false with the reason in error().
  bool StartServers();
  // Writes the two accounts and the plugin-wide settings of the demo into the registry
  // file, for the plugin library that the host links into `data_home`
  // ($XDG_DATA_HOME). Needs the servers started.
  bool WriteSettings(const std::string& registry_file, const std::string& data_home);
  // The folder of the file panel, with the sample files written into it.
  static void MakeFilesFolder(const std::string& folder);
  // The arguments of the console host: both panels in the files folder (the mail panel
  // opens over the right one).
  static std::vector<std::string> HostArguments(const std::string& files_folder);

  DovecotServer& dovecot() { return dovecot_; }
  SmtpSink& sink() { return sink_; }
  const std::vector<SeedMessage>& messages() const { return messages_; }
  const std::string& error() const { return error_; }
  const TestCertificates& certificates() const { return certificates_; }

 private:
  TestCertificates certificates_;
  DovecotServer dovecot_;
  SmtpSink sink_;
  std::vector<SeedMessage> messages_;
  std::string error_;
};

}  // namespace corvane_test
