// The panel object behind one open plugin panel: the mailbox list, where in the tree
// of mailboxes and folders the panel stands, the protocol session of the mailbox that
// is open, the last message listing and the character sets.
//
// Levels: 0 the root (mailboxes as directories), 1 inside a mailbox (POP3: messages;
// IMAP4: folders), 2 and more inside an IMAP4 folder (its messages).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/plugin_api.h"
#include "plugin/compose/send_context.h"
#include "plugin/config/charset_table.h"
#include "plugin/config/mailbox_account.h"
#include "plugin/net/imap.h"
#include "plugin/net/mail_client.h"
#include "plugin/panel/message_cache.h"
#include "plugin/panel/message_folder.h"
#include "plugin/panel/panel_description.h"

namespace corvane {

inline constexpr size_t kPanelNameSize = 80;
inline constexpr size_t kSelectedFolderSize = 512;

class Corvane {
 public:
  // Level 0, no session; the character sets and the mailbox list are loaded.
  Corvane();
  // Ends the open session (QUIT or LOGOUT first).
  ~Corvane();
  Corvane(const Corvane&) = delete;
  Corvane& operator=(const Corvane&) = delete;

  static Corvane* FromHandle(HANDLE handle) { return static_cast<Corvane*>(handle); }
  HANDLE handle() { return static_cast<HANDLE>(this); }

  // Sessions change only through these, so that the break event, which arrives on
  // another thread, never cancels a session that is being destroyed.
  void SetPop3(std::unique_ptr<MailClient> session);
  void SetImap(std::unique_ptr<IMAP> session);
  // Quits and destroys whichever incoming session exists.
  void EndSession();
  // The host's break event: cancels the sockets of the open sessions (the sending one
  // too) and marks the cache stale. Safe from any thread.
  void Break();
  // Clears the cache, also when the break event asked for it from another thread.
  void ClearCache();
  // True when the cache may serve the listing (clears it first if the break event
  // marked it stale).
  bool CacheUsable();
  // What sending from this panel needs, brought up to date with the panel's character
  // sets, mailbox list and current mailbox.
  SendContext* ForSending();

  void ReloadMailboxList();
  bool IsPop3Mailbox() const { return CurrentMailbox != nullptr && CurrentMailbox->Type == kMailboxPop3; }
  bool IsImapMailbox() const { return CurrentMailbox != nullptr && CurrentMailbox->Type == kMailboxImap4; }

  std::unique_ptr<MailboxAccount[]> MailboxList;
  int MailboxCount = 0;
  int Level = 0;
  char CurrentName[kPanelNameSize] = {};
  char FolderName[kPanelNameSize] = {};
  std::unique_ptr<MailClient> Pop3;
  std::unique_ptr<IMAP> Imap;
  MailboxAccount* CurrentMailbox = nullptr;
  char SelectedFolder[kSelectedFolderSize] = {};
  // The folders entered, outermost first, one per level from 2 on: leaving an inner
  // folder selects the one before it again.
  std::vector<std::string> OpenFolders;
  MessageCache Cache;
  // The message opened as a folder of its parts, while the panel stands inside it.
  std::unique_ptr<MessageFolder> Parts;
  std::unique_ptr<CharsetTable> Charsets;
  // What GetOpenPluginInfo hands the host; it must outlive the call.
  PanelDescription Description;
  // The SMTP session, editor stream and saved copy of a message being sent.
  SendContext Sending;

 private:
  std::mutex session_mutex_;
  std::atomic<bool> cache_stale_{false};
};

}  // namespace corvane
