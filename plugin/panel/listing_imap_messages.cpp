#include <cstring>

#include "plugin/net/protocol_text.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/header_columns.h"
#include "plugin/net/imap_listing_fetch.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/message_items.h"
#include "plugin/panel/panel_description.h"
#include "plugin/panel/panel_items.h"
#include "plugin/shell/bar.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// What the listing asks of each message: the header fields its columns are made of.
const char* const kListingItems =
    "(UID FLAGS RFC822.SIZE INTERNALDATE BODY.PEEK[HEADER.FIELDS (" HEADER_COLUMN_FIELDS ")])";

// Tells the user that the folder's message count cannot be listed.
void ShowImpossibleCount(const char* count) {
  char text[160];
  FormatMsg(text, sizeof(text), 300, "The server announces %s messages; a listing holds at most %d.", count,
            kMostListedItems);
  ShowError(text);
}

// Exists from "* STATUS <folder> (MESSAGES n)"; unchanged when the answer lacks it.
// False (and the user told) when the count is negative or more than a listing holds.
bool ReadMessageCount(Corvane* panel) {
  IMAP& imap = *panel->Imap;
  imap.Noop();
  MailboxCounts counts;
  if (imap.Status(panel->SelectedFolder, "(MESSAGES)", &counts) != 0) return true;
  if (counts.messages_text.empty()) return true;
  if (counts.messages_text[0] == '-' || counts.messages > kMostListedItems) {
    ShowImpossibleCount(counts.messages_text.c_str());
    return false;
  }
  if (counts.messages >= 0) imap.Exists = static_cast<int>(counts.messages);
  return true;
}

// The message fetched for slot i shown in its item: size, header columns, UID and the
// header block. A message the server said nothing of keeps the item's first texts.
bool FillItem(Corvane* panel, const FetchedMessage& message, PluginPanelItem* item) {
  if (message.size >= 0) {
    item->FindData.nFileSizeLow = static_cast<uint32_t>(message.size > UINT32_MAX ? UINT32_MAX : message.size);
  }
  if (message.has_header) {
    if (!ReplaceColumn(item, 4, message.header.c_str())) return false;
    FillHeaderColumns(panel->Charsets.get(), item->CustomColumnData[4], item);
  }
  if (message.uid > 0) FormatText(item->CustomColumnData[3], kUidColumnSize, "%ld", message.uid);
  return true;
}

bool ReadImapListing(Corvane* panel, PluginPanelItem** items, int* count) {
  {
    ShortMessage status(93);
    if (!ReadMessageCount(panel)) return false;
  }
  IMAP& imap = *panel->Imap;
  const int exists = imap.Exists;
  if (exists < 0 || exists > kMostListedItems) {
    char figure[16];
    FormatText(figure, sizeof(figure), "%d", exists);
    ShowImpossibleCount(figure);
    return false;
  }
  MessageSlots slots(exists, kMostListedItems);
  {
    Bar bar(exists, Msg(248), 30);
    const bool fetched = FetchListing(&imap, &slots, kListingItems, [&bar](long done) {
      bar.Update(static_cast<int>(done));
    });
    if (!fetched) {
      if (imap.LastAnswerTooLarge()) ShowError(imap.LastError());
      ShowListingFailure(exists, 0);
      return false;
    }
  }
  const int total = static_cast<int>(slots.size());
  PluginPanelItem* list = NewItems(total);
  if (list == nullptr) {
    ShowListingFailure(total, 0);
    return false;
  }
  for (int n = 1; n <= total; ++n) {
    if (!MakeImapMessageItem(&list[n - 1], n) || !FillItem(panel, slots.at(n), &list[n - 1])) {
      FreeItems(list, n);
      ShowListingFailure(total, 0);
      return false;
    }
  }
  *items = list;
  *count = total;
  panel->Cache.SaveListing(list, total);
  return true;
}

}  // namespace

int ListImapMessages(Corvane* panel, PluginPanelItem** items, int* count) {
  bool listed = false;
  if (panel->CacheUsable()) {
    listed = panel->Cache.LoadListing(items, count) != 0;
  } else if (panel->Imap && panel->Imap->Connected) {
    listed = ReadImapListing(panel, items, count);
  }
  if (!listed) {
    *items = NewItems(0);
    *count = 0;
    if (*items == nullptr) return FALSE;
  }
  EnsureViewMode(panel, kMessageListMode);
  return TRUE;
}

}  // namespace corvane
