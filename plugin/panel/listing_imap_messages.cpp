#include <cstring>

#include "plugin/net/protocol_text.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/header_columns.h"
#include "plugin/panel/imap_lines.h"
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
  if (imap.Status(panel->SelectedFolder, "(MESSAGES)") != 0) return true;
  for (int line = 0; imap.GetLine(line); ++line) {
    if (!IsUntaggedLine(&imap, "STATUS") || !imap.GetToken(3)) continue;
    CopyText(imap.Line, imap.Token);
    UpperAscii(imap.Line);
    for (int token = 0; imap.GetToken(token); ++token) {
      if (CompareNoCase(imap.Token, "MESSAGES") == 0 && imap.GetToken(token + 1)) {
        const char* end = imap.Token + std::strlen(imap.Token);
        long long count = ScanNumber(imap.Token, end, nullptr);
        if (imap.Token[0] == '-' || count > kMostListedItems) {
          ShowImpossibleCount(imap.Token);
          return false;
        }
        imap.Exists = static_cast<int>(count);
        return true;
      }
    }
  }
  return true;
}

// Size, header and unique identifier of message n; a failed fetch leaves the item's
// first texts.
bool ReadMessage(Corvane* panel, PluginPanelItem* item, int n) {
  IMAP& imap = *panel->Imap;
  if (!MakeImapMessageItem(item, n)) return false;
  char value[kUidColumnSize];
  if (imap.Fetch(n, "RFC822.SIZE", 0, 0, nullptr) == 0 && FetchItemValue(&imap, n, "RFC822.SIZE", value, sizeof(value))) {
    item->FindData.nFileSizeLow = static_cast<uint32_t>(LeadingNumber(value));
  }
  if (imap.Fetch(n, "RFC822.HEADER", 0, 0, nullptr) == 0) {
    if (!ReplaceColumn(item, 4, imap.GetResponse())) return false;
    FillHeaderColumns(panel->Charsets.get(), item->CustomColumnData[4], item);
  }
  if (imap.Fetch(n, "UID", 0, 0, nullptr) == 0 && FetchItemValue(&imap, n, "UID", value, sizeof(value))) {
    CopyText(item->CustomColumnData[3], kUidColumnSize, value);
  }
  return true;
}

bool ReadImapListing(Corvane* panel, PluginPanelItem** items, int* count) {
  {
    ShortMessage status(93);
    if (!ReadMessageCount(panel)) return false;
  }
  const int exists = panel->Imap->Exists;
  if (exists < 0 || exists > kMostListedItems) {
    char figure[16];
    FormatText(figure, sizeof(figure), "%d", exists);
    ShowImpossibleCount(figure);
    return false;
  }
  int total = exists;
  PluginPanelItem* list = NewItems(total);
  if (list == nullptr) {
    ShowListingFailure(total, 0);
    return false;
  }
  Bar bar(total, Msg(248), 30);
  for (int n = 1; n <= total; ++n) {
    if (!ReadMessage(panel, &list[n - 1], n)) {
      FreeItems(list, n);
      ShowListingFailure(total, 0);
      return false;
    }
    bar.Update(n);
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
