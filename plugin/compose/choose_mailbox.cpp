#include "plugin/compose/choose_mailbox.h"

#include <memory>

#include "api/plugin_api.h"
#include "plugin/compose/send_context.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

int ChooseMailbox(SendContext* send) {
  if (send->MailboxCount <= 0) return 1;
  if (send->MailboxCount == 1) {
    send->CurrentMailbox = &send->Mailboxes[0];
    return 0;
  }
  std::unique_ptr<FarMenuItem[]> items(new FarMenuItem[send->MailboxCount]());
  bool any_default = false;
  for (int i = 0; i < send->MailboxCount; ++i) {
    CopyText(items[i].Text, send->Mailboxes[i].MailboxName);
    items[i].Selected = send->Mailboxes[i].Default != 0;
    any_default = any_default || items[i].Selected;
  }
  if (!any_default) items[0].Selected = 1;
  // The cursor leaves the preselected mailbox as soon as the user moves it; the mark
  // keeps showing which one Enter would have taken (the first selected, as the host
  // places the cursor there).
  for (int i = 0; i < send->MailboxCount; ++i) {
    if (items[i].Selected) {
      items[i].Checked = 1;
      break;
    }
  }
  int chosen = Startup.Menu(Startup.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, Msg(108), nullptr, "Contents",
                            nullptr, nullptr, items.get(), send->MailboxCount);
  if (chosen < 0 || chosen >= send->MailboxCount) return 1;
  send->CurrentMailbox = &send->Mailboxes[chosen];
  return 0;
}

}  // namespace corvane
