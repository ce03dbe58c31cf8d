// Mailbox accounts the benchmarks list through the plugin's panel: one per protocol,
// pointing at a server of the run (Dovecot, or the delay proxy in front of it).
#pragma once

#include <cstdint>

#include "plugin/config/mailbox_account.h"
#include "plugin/shell/text.h"

namespace corvane_bench {

inline void AddAccount(const char* name, uint32_t type, int port, const char* login, const char* password) {
  corvane::MailboxAccount account{};
  corvane::CopyText(account.MailboxName, name);
  corvane::CopyText(account.UserName, "Bench");
  corvane::CopyText(account.EMail, "bench@corvane.test");
  corvane::CopyText(account.SMTPserver, "127.0.0.1");
  account.SMTPport = 25;
  corvane::CopyText(account.POPserver, "127.0.0.1");
  account.POPport = static_cast<uint32_t>(port);
  corvane::CopyText(account.Login, login);
  corvane::CopyText(account.Password, password);
  account.Type = type;
  corvane::CreateMailbox(account);
}

}  // namespace corvane_bench
