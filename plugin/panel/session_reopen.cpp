#include "plugin/panel/session_reopen.h"

#include "plugin/panel/corvane.h"
#include "plugin/panel/navigation.h"
#include "plugin/shell/host_ui.h"

namespace corvane {

namespace {

bool ReopenLostImapSession(Corvane* panel) {
  // A session that never got its greeting is not lost; its mailbox was never entered.
  if (!panel->Imap->Connected || panel->Imap->ConnectionWorks()) return true;
  if (ConnectImap(panel) && (panel->Level < 2 || panel->Imap->Select(panel->SelectedFolder) == 0)) return true;
  ShowError(panel->Imap->LastError());
  // Still a mailbox whose connection is lost: the action after this one tries again,
  // rather than a session that was never connected answering every command with
  // nothing.
  panel->Imap->Socket.Drop();
  panel->Imap->Connected = 1;
  return false;
}

bool ReopenLostPop3Session(Corvane* panel) {
  // A session whose login failed was never in use; Shift+F7 logs in again.
  if (!panel->Pop3->LoggedIn || panel->Pop3->ConnectionWorks()) return true;
  // Deletions the old session marked were undone by the server when it went; the
  // listing that follows shows those messages again.
  if (ConnectPop3(panel)) return true;
  ShowError(panel->Pop3->LastError());
  panel->Pop3->Socket.Drop();
  panel->Pop3->LoggedIn = 1;
  return false;
}

}  // namespace

bool ReopenLostSession(Corvane* panel) {
  if (panel->Level < 1) return true;
  if (panel->IsImapMailbox() && panel->Imap) return ReopenLostImapSession(panel);
  if (panel->IsPop3Mailbox() && panel->Pop3) return ReopenLostPop3Session(panel);
  return true;
}

}  // namespace corvane
