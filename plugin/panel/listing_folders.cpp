#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugin/net/imap_mailbox_names.h"
#include "plugin/net/modified_utf7.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/folder_names.h"
#include "plugin/panel/header_columns.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/panel_description.h"
#include "plugin/panel/panel_items.h"
#include "plugin/shell/bar.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// 0xFA is the middle dot of the console code page.
const char kNoFlag = static_cast<char>(0xFA);

// A listed folder: its panel item and its name on the server, which STATUS asks for.
struct Folder {
  PluginPanelItem item;
  std::string name;
};

// Adds a folder item for a LIST answer.
bool AddFolder(ListedMailbox&& listed, std::vector<Folder>* folders) {
  // Names go to the session as they are shown, in console text; it writes them in
  // modified UTF-7 on the wire.
  Folder folder{PluginPanelItem{}, MailboxNameForDisplay(listed.name)};
  ShownFolderName(folder.name.c_str(), folder.item.FindData.cFileName, sizeof folder.item.FindData.cFileName);
  folder.item.FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  char flags[3] = {kNoFlag, kNoFlag, '\0'};
  if (listed.HasFlag("\\Marked")) flags[0] = '!';
  // An extended LIST (the one that brings the counts) names a folder that only holds
  // others \NonExistent, which cannot be selected either.
  if (listed.HasFlag("\\Noselect") || listed.HasFlag("\\NonExistent")) flags[1] = 'N';
  const size_t capacities[] = {3, kCountColumnSize, kCountColumnSize, kCountColumnSize};
  const char* initial[] = {flags, "?", "?", "?"};
  if (!AllocateColumns(&folder.item, kFolderColumns, capacities, initial)) return false;
  folders->push_back(std::move(folder));
  return true;
}

// Every folder a LIST answered.
bool AddListedFolders(std::vector<ListedMailbox>* listed, std::vector<Folder>* folders) {
  // Room for all of them at once: a list of many thousand folders is not moved about.
  folders->reserve(folders->size() + listed->size());
  for (ListedMailbox& mailbox : *listed) {
    if (!AddFolder(std::move(mailbox), folders)) return false;
  }
  return true;
}

// The counts the folder list shows; a server offering LIST-STATUS sends them with the list.
const char kCountItems[] = "(MESSAGES RECENT UNSEEN)";

void SetCount(PluginPanelItem* item, int column, long count) {
  if (count >= 0) FormatText(item->CustomColumnData[column], kCountColumnSize, "%ld", count);
}

void ShowCounts(const MailboxCounts& counts, PluginPanelItem* item) {
  SetCount(item, 1, counts.messages);
  SetCount(item, 2, counts.recent);
  SetCount(item, 3, counts.unseen);
}

void UpdateBar(void* bar, size_t done) {
  static_cast<Bar*>(bar)->Update(done > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(done));
}

// The counts of the folders from `first` on, their STATUS commands sent together,
// under a bar that counts the answers. A connection that broke (the break key, a
// time-out) ends the round, told once: the other counts stay unknown.
void ReadAllCounts(IMAP& imap, std::vector<Folder>* folders, size_t first, int op_mode) {
  if (first >= folders->size()) return;
  const size_t count = folders->size() - first;
  const int total = count > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
  Bar bar(total, Msg(154), 30);
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t f = first; f < folders->size(); ++f) names.push_back((*folders)[f].name);
  std::vector<MailboxCounts> counts;
  imap.StatusOfFolders(names, kCountItems, &counts, UpdateBar, &bar);
  for (size_t f = 0; f < count && f < counts.size(); ++f) ShowCounts(counts[f], &(*folders)[first + f].item);
  if (!imap.ConnectionWorks() && (op_mode & OPM_FIND) == 0) ShowError(imap.LastError());
}

void FreeFolders(std::vector<Folder>* folders) {
  for (Folder& folder : *folders) FreeColumns(&folder.item);
  folders->clear();
}

}  // namespace

int ListFolders(Corvane* panel, PluginPanelItem** items, int* count, int op_mode) {
  panel->ClearCache();
  std::vector<Folder> folders;
  bool last_list_failed = true;
  if (panel->Imap && panel->Imap->Connected) {
    IMAP& imap = *panel->Imap;
    char pattern[kTokenSize];
    for (int p = 0;; ++p) {
      NthToken(IMAP_Inbox, p, kSemicolonSeparator, pattern);
      if (pattern[0] == '\0') break;
      size_t first = folders.size();
      {
        ShortMessage status(154);
        std::vector<ListedMailbox> listed;
        std::vector<MailboxCounts> counts;
        const bool counted = imap.ListStatusOffered();
        const int result = counted ? imap.ListWithCounts("\"\"", pattern, kCountItems, &listed, &counts)
                                   : imap.List("\"\"", pattern, &listed);
        if (result != 0) {
          if ((op_mode & OPM_FIND) == 0) ShowError(imap.LastError());
          last_list_failed = true;
          if (!imap.ConnectionWorks()) break;
          continue;
        }
        last_list_failed = false;
        if (!AddListedFolders(&listed, &folders)) break;
        if (counted) {
          for (size_t f = 0; f < counts.size(); ++f) ShowCounts(counts[f], &folders[first + f].item);
          continue;
        }
      }
      ReadAllCounts(imap, &folders, first, op_mode);
      if (!imap.ConnectionWorks()) break;
    }
  }
  if (last_list_failed) FreeFolders(&folders);

  PluginPanelItem* list = NewItems(static_cast<int>(folders.size()));
  if (list == nullptr) {
    FreeFolders(&folders);
    return FALSE;
  }
  for (size_t f = 0; f < folders.size(); ++f) list[f] = folders[f].item;  // the columns move with the items
  *items = list;
  *count = static_cast<int>(folders.size());
  FitFolderColumns(&panel->Description, list, *count);
  EnsureViewMode(panel, kFolderListMode);
  return TRUE;
}

}  // namespace corvane
