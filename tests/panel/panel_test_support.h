// Mailbox accounts and panel access for the panel tests.
#pragma once

#include <cstring>
#include <string>

#include "plugin/config/mailbox_account.h"
#include "plugin/shell/text.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/plugin_harness.h"

namespace corvane {

struct TestMailbox {
  std::string name;
  uint32_t type = kMailboxPop3;
  std::string server = "127.0.0.1";
  int port = 110;
  std::string login = "user";
  std::string password = "secret";
  int is_default = 0;
};

// Stores the account as the settings dialog would.
inline void AddMailbox(const TestMailbox& box) {
  MailboxAccount record{};
  CopyText(record.MailboxName, box.name.c_str());
  CopyText(record.UserName, "Test User");
  CopyText(record.EMail, "user@example.org");
  CopyText(record.SMTPserver, "127.0.0.1");
  record.SMTPport = 25;
  CopyText(record.POPserver, box.server.c_str());
  record.POPport = static_cast<uint32_t>(box.port);
  CopyText(record.Login, box.login.c_str());
  CopyText(record.Password, box.password.c_str());
  record.Type = box.type;
  record.Default = box.is_default;
  CreateMailbox(record);
}

// Starts the scripted server, stores the IMAP4 account "Imap" that reaches it and opens
// the panel; false when the panel did not open.
inline bool OpenImapPanel(corvane_test::PluginHarness& harness, corvane_test::ScriptedPeer& peer) {
  peer.Start();
  AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = peer.port()});
  return harness.host.panel().Open();
}

// The texts of a panel item's columns.
inline std::string Column(host::PluginPanel& panel, const std::string& name, int column) {
  int index = panel.Find(name);
  return index < 0 ? "<no item " + name + ">" : panel.column(index, column);
}

}  // namespace corvane
