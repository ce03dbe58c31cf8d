#include "plugin/panel/corvane.h"

#include <utility>

#include "plugin/panel/pop3_quit.h"

namespace corvane {

Corvane::Corvane() {
  Charsets = LoadPanelCharsets();
  LoadMailboxList(&MailboxList, &MailboxCount);
}

Corvane::~Corvane() {
  EndSession();
  Sending.SetSmtp(nullptr);
  ReleaseCharsetTable(&Charsets);
  Cache.Clear();
}

void Corvane::SetPop3(std::unique_ptr<MailClient> session) {
  std::unique_ptr<MailClient> old;
  {
    std::lock_guard<std::mutex> lock(session_mutex_);
    old = std::exchange(Pop3, std::move(session));
  }
  // Destroyed outside the lock: it waits for its keep-alive thread and the orderly close.
}

void Corvane::SetImap(std::unique_ptr<IMAP> session) {
  std::unique_ptr<IMAP> old;
  {
    std::lock_guard<std::mutex> lock(session_mutex_);
    old = std::exchange(Imap, std::move(session));
  }
}

void Corvane::EndSession() {
  Parts.reset();
  if (Pop3) {
    QuitPop3(Pop3.get());
    SetPop3(nullptr);
  }
  if (Imap) {
    // Messages flagged deleted were expunged or stay flagged whatever LOGOUT answers:
    // a failed LOGOUT loses nothing, and the connection closes all the same.
    (void)Imap->Logout();
    SetImap(nullptr);
  }
}

void Corvane::Break() {
  cache_stale_ = true;
  std::lock_guard<std::mutex> lock(session_mutex_);
  if (Pop3) Pop3->Socket.Cancel();
  if (Imap) Imap->Socket.Cancel();
  Sending.Break();
}

void Corvane::ClearCache() {
  cache_stale_ = false;
  Cache.Clear();
}

bool Corvane::CacheUsable() {
  if (cache_stale_.exchange(false)) Cache.Clear();
  return Cache.Valid != 0;
}

SendContext* Corvane::ForSending() {
  Sending.Charsets = Charsets.get();
  Sending.Mailboxes = MailboxList.get();
  Sending.MailboxCount = MailboxCount;
  Sending.CurrentMailbox = CurrentMailbox;
  return &Sending;
}

void Corvane::ReloadMailboxList() {
  CurrentMailbox = nullptr;
  MailboxList.reset();
  MailboxCount = 0;
  LoadMailboxList(&MailboxList, &MailboxCount);
}

}  // namespace corvane
