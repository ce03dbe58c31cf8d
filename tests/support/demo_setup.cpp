/*
 * Brings up the demo: the constructor builds the sample mail, StartServers seeds the demo user's
 * mailbox and starts the mail server and then the SMTP sink. WriteSettings runs the linked plugin
 * in a headless host while the registry points at a file, creating the two accounts through the
 * plugin's own code. It needs the ports of the running servers, so StartServers has to come first.
 */
#include "tests/support/demo_setup.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/core/host.h"
#include "host/headless/headless_front_end.h"
#include "plugin/config/mailbox_account.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"
#include "tests/support/demo_mail.h"
#include "tests/support/plugin_harness.h"

namespace corvane_test {

namespace {

// Points the registry of this process at a file while it lives.
class RegistryFileOverride {
 public:
  // old_ stays empty when the variable was unset, so the destructor can tell unset from an empty
  // value and restore exactly the former state.
  explicit RegistryFileOverride(const std::string& file) {
    if (const char* old = std::getenv("CORVANE_REGISTRY")) old_ = old;
    setenv("CORVANE_REGISTRY", file.c_str(), 1);
  }
  ~RegistryFileOverride() {
    if (old_) setenv("CORVANE_REGISTRY", old_->c_str(), 1);
    else unsetenv("CORVANE_REGISTRY");
  }

 private:
  std::optional<std::string> old_;
};

// Both account types keep their incoming server in the POP fields; for the IMAP4 account POPport
// holds the IMAP port.
corvane::MailboxAccount DemoAccount(const char* name, uint32_t type, int port, int smtp_port) {
  corvane::MailboxAccount account{};
  corvane::CopyText(account.MailboxName, name);
  corvane::CopyText(account.UserName, "Demo User");
  corvane::CopyText(account.EMail, kDemoAddress);
  // Tells which account sent a message.
  corvane::FormatText(account.Organisation, sizeof(account.Organisation), "Corvane demo, %s account",
                      type == corvane::kMailboxImap4 ? "IMAP4" : "POP3");
  corvane::CopyText(account.SMTPserver, "127.0.0.1");
  account.SMTPport = static_cast<uint32_t>(smtp_port);
  corvane::CopyText(account.POPserver, "127.0.0.1");
  account.POPport = static_cast<uint32_t>(port);
  corvane::CopyText(account.Login, kDemoUser);
  corvane::CopyText(account.Password, kDemoPassword);
  account.Type = type;
  account.UseAuth = 1;
  corvane::CopyText(account.SMTPLogin, kDemoUser);
  corvane::CopyText(account.SMTPPassword, kDemoPassword);
  return account;
}

}  // namespace

// DemoMessages throws std::runtime_error when iconv lacks one of its character sets, so
// construction can throw.
DemoSetup::DemoSetup() : sink_(kDemoUser, kDemoPassword), messages_(DemoMessages()) {}

// Also runs after a failed StartServers: when the sink did not start, the mail server keeps
// running until here.
DemoSetup::~DemoSetup() {
  sink_.Stop();
  dovecot_.Stop();
}

bool DemoSetup::StartServers() {
  dovecot_.AddUser(kDemoUser, kDemoPassword, messages_);
  if (!dovecot_.Start()) {
    error_ = "Dovecot did not start: " + dovecot_.error();
    return false;
  }
  if (!sink_.Start()) {
    error_ = "the SMTP sink did not start: " + sink_.error();
    return false;
  }
  return true;
}

bool DemoSetup::WriteSettings(const std::string& registry_file, const std::string& data_home) {
  RegistryFileOverride registry(registry_file);
  // The plugin writes its own settings, as its dialogs would: passwords scrambled.
  host::HeadlessFrontEnd ui;
  host::HostOptions options;
  options.module_name = data_home + "/corvane/plugins/corvane.so";
  // Locals are destroyed in reverse order, so the host and the front end go before the registry
  // override restores the environment.
  host::Host host(ui, options);
  host.UsePlugin(LinkedPlugin());
  if (!host.LoadLanguage(SourceLanguageFile(), &error_)) return false;
  host.Start();
  // A nonzero result from either call ends the setup, and the message names existing accounts as
  // the cause.
  if (corvane::CreateMailbox(DemoAccount(kDemoImapMailbox, corvane::kMailboxImap4, dovecot_.imap_port(),
                                         sink_.port())) != 0 ||
      corvane::CreateMailbox(DemoAccount(kDemoPop3Mailbox, corvane::kMailboxPop3, dovecot_.pop3_port(),
                                         sink_.port())) != 0) {
    error_ = "the demo mailboxes exist already in " + registry_file;
    return false;
  }
  // Every folder of the IMAP4 mailbox, not INBOX alone.
  corvane::WriteString(corvane::HKEY_CURRENT_USER_ROOT, corvane::CommonPath, "", "IMAP_Inbox", "*");
  // The quick view shows the first lines of the text too, not the header alone.
  corvane::WriteInt(corvane::HKEY_CURRENT_USER_ROOT, corvane::CommonPath, "", "QuickViewLines", 20);
  corvane::WriteInt(corvane::HKEY_CURRENT_USER_ROOT, corvane::CommonPath, "", "QuickViewBytes", 2048);
  std::unique_ptr<corvane::MailboxAccount[]> stored;
  int count = 0;
  // Reading the list back checks that both accounts reached the registry file.
  corvane::LoadMailboxList(&stored, &count);
  if (count != 2) {
    error_ = "the demo mailboxes could not be written into " + registry_file;
    return false;
  }
  return true;
}

void DemoSetup::MakeFilesFolder(const std::string& folder) {
  std::filesystem::create_directories(folder);
  WriteDemoFiles(folder);
}

std::vector<std::string> DemoSetup::HostArguments(const std::string& files_folder) {
  return {files_folder, files_folder};
}

}  // namespace corvane_test
