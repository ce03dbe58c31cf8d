#include "plugin/panel/listing.h"

#include "plugin/panel/corvane.h"
#include "plugin/panel/session_reopen.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/message_folder.h"
#include "plugin/panel/panel_items.h"

namespace corvane {

int GetFindDataOf(Corvane* panel, PluginPanelItem** items, int* count, int op_mode) {
  *items = nullptr;
  *count = 0;
  if (panel->Level == 0) return ListMailboxes(panel, items, count);
  if (panel->Parts) return ListMessageParts(panel, items, count);
  // The host's file search never reaches a server; every other listing is an action
  // that may open a new connection in place of a lost one.
  if ((op_mode & OPM_FIND) == 0) ReopenLostSession(panel);
  if (panel->Level == 1 && panel->IsImapMailbox()) return ListFolders(panel, items, count, op_mode);
  if (panel->IsImapMailbox()) return ListImapMessages(panel, items, count);
  return ListPop3Messages(panel, items, count, op_mode);
}

void FreeFindDataOf(PluginPanelItem* items, int count) { FreeItems(items, count); }

}  // namespace corvane
