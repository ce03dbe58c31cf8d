// What sending a message needs from whoever sends it (an open panel, or the editor
// menu's panel object): the character sets, the mailboxes to send from, the SMTP
// session, where the editor text is read, and the saved copy. Compose works on this
// alone and never on the panel object.
#pragma once

#include <memory>
#include <mutex>

#include "plugin/compose/editor_text.h"
#include "plugin/compose/saved_copy.h"
#include "plugin/config/charset_table.h"
#include "plugin/config/mailbox_account.h"
#include "plugin/net/smtp.h"

namespace corvane {

class SendContext {
 public:
  SendContext() = default;
  ~SendContext() { SetSmtp(nullptr); }
  SendContext(const SendContext&) = delete;
  SendContext& operator=(const SendContext&) = delete;

  // The session changes only through this, so that the break event, which arrives on
  // another thread, never cancels a session that is being destroyed.
  void SetSmtp(std::unique_ptr<SMTP> session);
  // The host's break event: cancels the socket of the SMTP session. Safe from any thread.
  void Break();

  // The sender's character sets; null when none are loaded.
  const CharsetTable* Charsets = nullptr;
  // The mailboxes one may be chosen from, and the one a message is sent from.
  MailboxAccount* Mailboxes = nullptr;
  int MailboxCount = 0;
  MailboxAccount* CurrentMailbox = nullptr;
  std::unique_ptr<SMTP> Smtp;
  EditorStream Editor;
  SavedCopyFile SavedCopy;

 private:
  std::mutex smtp_mutex_;
};

}  // namespace corvane
