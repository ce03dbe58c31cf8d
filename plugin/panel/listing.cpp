#include "plugin/panel/listing.h"

#include "plugin/panel/corvane.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/panel_items.h"

namespace corvane {

int GetFindDataOf(Corvane* panel, PluginPanelItem** items, int* count, int op_mode) {
  *items = nullptr;
  *count = 0;
  if (panel->Level == 0) return ListMailboxes(panel, items, count);
  if (panel->Level == 1 && panel->IsImapMailbox()) return ListFolders(panel, items, count, op_mode);
  if (panel->IsImapMailbox()) return ListImapMessages(panel, items, count);
  return ListPop3Messages(panel, items, count, op_mode);
}

void FreeFindDataOf(PluginPanelItem* items, int count) { FreeItems(items, count); }

}  // namespace corvane
