#include "plugin/panel/imap_reopen.h"

#include "plugin/panel/corvane.h"
#include "plugin/panel/navigation.h"
#include "plugin/shell/host_ui.h"

namespace corvane {

bool ReopenLostImapSession(Corvane* panel) {
  if (!panel->IsImapMailbox() || panel->Level < 1 || !panel->Imap) return true;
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

}  // namespace corvane
