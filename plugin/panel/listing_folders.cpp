#include <cstring>
#include <vector>

#include "plugin/compose/short_message.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/header_columns.h"
#include "plugin/panel/imap_lines.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/panel_description.h"
#include "plugin/panel/panel_items.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// 0xFA is the middle dot of the console code page.
const char kNoFlag = static_cast<char>(0xFA);

// Adds a folder item for the LIST line the session has in Line.
bool AddFolder(IMAP& imap, std::vector<PluginPanelItem>* folders) {
  PluginPanelItem item{};
  if (!imap.GetToken(4)) return false;
  UnquoteMailboxName(&imap);
  CopyText(item.FindData.cFileName, imap.Token);
  item.FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  char flags[3] = {kNoFlag, kNoFlag, '\0'};
  if (imap.GetToken(2)) {
    UpperAscii(imap.Token);
    if (std::strstr(imap.Token, "\\MARKED") != nullptr) flags[0] = '!';
    if (std::strstr(imap.Token, "\\NOSELECT") != nullptr) flags[1] = 'N';
  }
  const size_t capacities[] = {3, kCountColumnSize, kCountColumnSize, kCountColumnSize};
  const char* initial[] = {flags, "?", "?", "?"};
  if (!AllocateColumns(&item, kFolderColumns, capacities, initial)) return false;
  folders->push_back(item);
  return true;
}

// MESSAGES, RECENT and UNSEEN of the folder from its STATUS response.
void ReadCounts(IMAP& imap, PluginPanelItem* item) {
  if (imap.Status(item->FindData.cFileName, "(MESSAGES RECENT UNSEEN)") != 0) return;
  for (int line = 0; imap.GetLine(line); ++line) {
    if (!IsUntaggedLine(&imap, "STATUS") || !imap.GetToken(3)) continue;
    CopyText(imap.Line, imap.Token);
    UpperAscii(imap.Line);
    char previous[kImapTextSize] = "";
    for (int token = 0; imap.GetToken(token); ++token) {
      if (std::strcmp(previous, "MESSAGES") == 0) CopyText(item->CustomColumnData[1], kCountColumnSize, imap.Token);
      if (std::strcmp(previous, "RECENT") == 0) CopyText(item->CustomColumnData[2], kCountColumnSize, imap.Token);
      if (std::strcmp(previous, "UNSEEN") == 0) CopyText(item->CustomColumnData[3], kCountColumnSize, imap.Token);
      CopyText(previous, imap.Token);
    }
  }
}

void FreeFolders(std::vector<PluginPanelItem>* folders) {
  for (PluginPanelItem& item : *folders) FreeColumns(&item);
  folders->clear();
}

}  // namespace

int ListFolders(Corvane* panel, PluginPanelItem** items, int* count, int op_mode) {
  panel->ClearCache();
  std::vector<PluginPanelItem> folders;
  bool last_list_failed = true;
  if (panel->Imap && panel->Imap->Connected) {
    IMAP& imap = *panel->Imap;
    ShortMessage status(154);
    char pattern[kTokenSize];
    for (int p = 0;; ++p) {
      NthToken(IMAP_Inbox, p, kSemicolonSeparator, pattern);
      if (pattern[0] == '\0') break;
      if (imap.List("\"\"", pattern) != 0) {
        if ((op_mode & OPM_FIND) == 0) ShowError(imap.LastError());
        last_list_failed = true;
        continue;
      }
      last_list_failed = false;
      size_t first = folders.size();
      for (int line = 0; imap.GetLine(line); ++line) {
        // Adding reads tokens of Line only; the next GetLine starts afresh from Response.
        if (IsUntaggedLine(&imap, "LIST") && imap.GetToken(4) && !AddFolder(imap, &folders)) break;
      }
      for (size_t f = first; f < folders.size(); ++f) ReadCounts(imap, &folders[f]);
    }
  }
  if (last_list_failed) FreeFolders(&folders);

  PluginPanelItem* list = NewItems(static_cast<int>(folders.size()));
  if (list == nullptr) {
    FreeFolders(&folders);
    return FALSE;
  }
  for (size_t f = 0; f < folders.size(); ++f) list[f] = folders[f];  // the columns move with the items
  *items = list;
  *count = static_cast<int>(folders.size());
  FitFolderColumns(&panel->Description, list, *count);
  EnsureViewMode(panel, kFolderListMode);
  return TRUE;
}

}  // namespace corvane
