/*
 * Builds the top level: one directory item per configured mailbox account, with its server as the
 * only column, and switches the host's view mode only when it differs.
 */
#include "plugin/panel/corvane.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/panel_items.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"
#include "platform/code_page.h"

namespace corvane {

void EnsureViewMode(Corvane* panel, int mode) {
  PanelInfo info{};
  // When the panel info cannot be read, the mode is set anyway.
  if (Startup.Control(panel->handle(), FCTL_GETPANELINFO, &info) && info.ViewMode == mode) return;
  Startup.Control(panel->handle(), FCTL_SETVIEWMODE, &mode);
}

int ListMailboxes(Corvane* panel, PluginPanelItem** items, int* count) {
  // Going back to the account list discards any cached message listing.
  panel->ClearCache();
  PluginPanelItem* list = NewItems(panel->MailboxCount);
  if (list == nullptr) return FALSE;
  for (int i = 0; i < panel->MailboxCount; ++i) {
    const MailboxAccount& box = panel->MailboxList[i];
    PluginPanelItem& item = list[i];
    // Mailbox names are stored in the Windows code page and shown in the console's.
    CopyText(item.FindData.cFileName, platform::AnsiToConsole(box.MailboxName).c_str());
    item.FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    char server[kMailboxTextSize + 16];
    // A default account on server X shows "X (default)"; the 16 bytes beyond kMailboxTextSize hold
    // that suffix.
    FormatText(server, sizeof(server), "%s%s", box.POPserver, box.Default == 1 ? " (default)" : "");
    const size_t capacities[] = {sizeof(server)};
    const char* initial[] = {server};
    if (!AllocateColumns(&item, kMailboxColumns, capacities, initial)) {
      // i + 1 items are freed, so the item whose columns failed is released too.
      FreeItems(list, i + 1);
      return FALSE;
    }
  }
  *items = list;
  *count = panel->MailboxCount;
  return TRUE;
}

}  // namespace corvane
