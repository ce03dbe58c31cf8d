/*
 * Lists a POP3 mailbox's messages, served from the panel's cache when it is usable. Otherwise they
 * are read from a logged-in session with STAT, LIST and a header-only TOP per message, and the
 * result is saved to the cache. Any failure gives an empty listing that still reports TRUE; FALSE
 * comes only when even that empty array cannot be allocated.
 */
#include "plugin/panel/corvane.h"
#include "plugin/panel/header_columns.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/message_items.h"
#include "plugin/panel/panel_description.h"
#include "plugin/panel/panel_items.h"
#include "plugin/shell/bar.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/short_message.h"

namespace corvane {

namespace {

// Reads the listing from the server; false when STAT or LIST failed (shown unless
// the host is searching).
bool ReadPop3Listing(Corvane* panel, PluginPanelItem** items, int* count, int op_mode) {
  MailClient& pop3 = *panel->Pop3;
  {
    ShortMessage status(93);
    // LIST is sent only when STAT found messages, so an empty mailbox costs one command.
    if (!pop3.Stat() || (pop3.Count > 0 && !pop3.List())) {
      if ((op_mode & OPM_FIND) == 0) ShowError(pop3.LastError());
      return false;
    }
  }
  int total = pop3.Count;
  PluginPanelItem* list = NewItems(total);
  if (list == nullptr) {
    ShowListingFailure(total, op_mode);
    return false;
  }
  Bar bar(total, Msg(248), 30);
  for (int i = 0; i < total; ++i) {
    PluginPanelItem& item = list[i];
    // Numbers and Sizes are read at the same index i that LIST filled.
    if (!MakePop3MessageItem(&item, pop3.Numbers[i], pop3.Sizes[i])) {
      FreeItems(list, i + 1);
      ShowListingFailure(total, op_mode);
      return false;
    }
    // TOP with zero body lines fetches the header alone; when it fails, the item keeps the texts
    // MakePop3MessageItem gave it and the listing goes on.
    if (pop3.Top(pop3.Numbers[i], 0)) {
      ReplaceColumn(&item, 3, pop3.MessageText());
      // Column 3 holds the raw header block, from which the sender, date and subject columns are
      // filled.
      FillHeaderColumns(panel->Charsets.get(), item.CustomColumnData[3], &item);
    }
    bar.Update(i + 1);
  }
  *items = list;
  *count = total;
  // The cache keeps its own copy; `list` itself goes to the host.
  panel->Cache.SaveListing(list, total);
  return true;
}

}  // namespace

int ListPop3Messages(Corvane* panel, PluginPanelItem** items, int* count, int op_mode) {
  bool listed = false;
  if (panel->CacheUsable()) {
    listed = panel->Cache.LoadListing(items, count) != 0;
  } else if (panel->Pop3 && panel->Pop3->LoggedIn) {
    listed = ReadPop3Listing(panel, items, count, op_mode);
  }
  // A cache that could not be copied, a session not logged in, or a failed read all end here with
  // no items.
  if (!listed) {
    *items = NewItems(0);
    *count = 0;
    if (*items == nullptr) return FALSE;
  }
  EnsureViewMode(panel, kMessageListMode);
  return TRUE;
}

}  // namespace corvane
