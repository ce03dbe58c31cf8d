/*
 * Handles the account list's keys for adding and editing a mailbox account, each followed by
 * rereading the accounts and refreshing the panel.
 */
#include "plugin/panel/mailbox_keys.h"

#include <cstring>

#include "api/plugin_api.h"
#include "plugin/config/mailbox_dialog.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/panel_refresh.h"
#include "plugin/shell/startup.h"

namespace corvane {

void NewMailbox(Corvane* panel) {
  MailboxAccount record{};
  // A nonzero dialog result leaves the account list as it was, with no reload.
  if (EditMailbox(&record, true) != 0) return;
  panel->ReloadMailboxList();
  RefreshPanel(panel);
}

void EditMailboxUnderCursor(Corvane* panel) {
  PanelInfo info{};
  // CurrentItem is checked against ItemsNumber before it indexes PanelItems.
  if (Startup.Control(panel->handle(), FCTL_GETPANELINFO, &info) && info.ItemsNumber > 0 &&
      info.PanelItems != nullptr && info.CurrentItem >= 0 && info.CurrentItem < info.ItemsNumber) {
    const char* name = info.PanelItems[info.CurrentItem].FindData.cFileName;
    // ".." is the panel's up entry, not an account.
    if (std::strcmp(name, "..") != 0) {
      for (int i = 0; i < panel->MailboxCount; ++i) {
        if (std::strcmp(panel->MailboxList[i].MailboxName, name) == 0) {
          // CurrentMailbox points at the account only while the dialog runs and is cleared after
          // the reload.
          panel->CurrentMailbox = &panel->MailboxList[i];
          EditMailbox(panel->CurrentMailbox, false);
          break;
        }
      }
    }
  }
  // The reload runs even when no account matched.
  panel->ReloadMailboxList();
  RefreshPanel(panel);
  panel->CurrentMailbox = nullptr;
}

}  // namespace corvane
