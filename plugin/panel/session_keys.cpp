/*
 * Handlers for the session keys. ResetMarks sends RSET on a logged-in POP3 session, and Reconnect
 * quits and logs in again. Each rereads the panel on success and shows the session's last error
 * otherwise.
 */
#include "plugin/panel/session_keys.h"

#include "plugin/panel/corvane.h"
#include "plugin/panel/navigation.h"
#include "plugin/panel/panel_refresh.h"
#include "plugin/panel/pop3_quit.h"
#include "plugin/shell/host_ui.h"

namespace corvane {

void ResetMarks(Corvane* panel) {
  if (!panel->Pop3 || !panel->Pop3->LoggedIn) return;
  panel->ClearCache();
  if (panel->Pop3->Reset()) {
    RefreshPanel(panel);
  } else {
    ShowError(panel->Pop3->LastError());
  }
}

void Reconnect(Corvane* panel) {
  if (panel->CurrentMailbox == nullptr) return;
  if (panel->Pop3) QuitPop3(panel->Pop3.get());
  if (ConnectPop3(panel)) {
    RefreshPanel(panel);
  } else {
    ShowError(panel->Pop3->LastError());
  }
}

}  // namespace corvane
