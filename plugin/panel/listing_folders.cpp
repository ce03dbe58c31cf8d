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
bool AddFolder(const ListedMailbox& listed, std::vector<Folder>* folders) {
  // Names go to the session as they are shown, in console text; it writes them in
  // modified UTF-7 on the wire.
  Folder folder{PluginPanelItem{}, MailboxNameForDisplay(listed.name)};
  ShownFolderName(folder.name.c_str(), folder.item.FindData.cFileName, sizeof folder.item.FindData.cFileName);
  folder.item.FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  char flags[3] = {kNoFlag, kNoFlag, '\0'};
  char upper[sizeof listed.flags];
  CopyText(upper, listed.flags);
  UpperAscii(upper);
  if (std::strstr(upper, "\\MARKED") != nullptr) flags[0] = '!';
  if (std::strstr(upper, "\\NOSELECT") != nullptr) flags[1] = 'N';
  const size_t capacities[] = {3, kCountColumnSize, kCountColumnSize, kCountColumnSize};
  const char* initial[] = {flags, "?", "?", "?"};
  if (!AllocateColumns(&folder.item, kFolderColumns, capacities, initial)) return false;
  folders->push_back(std::move(folder));
  return true;
}

// Every LIST answer of the session's last response, in one pass over it.
bool AddListedFolders(IMAP& imap, std::vector<Folder>* folders) {
  const char* response = imap.GetResponse();
  ResponseAnswer answer;
  // Room for all of them at once: a list of many thousand folders is not moved about.
  size_t answers = 0;
  for (int64_t at = 0; AnswerAt(response, imap.ResponseUsed, at, &answer); at = answer.next) ++answers;
  folders->reserve(folders->size() + answers);
  for (int64_t at = 0; AnswerAt(response, imap.ResponseUsed, at, &answer); at = answer.next) {
    ListedMailbox listed;
    if (ReadListAnswer(response + answer.start, answer.end - answer.start, &listed) &&
        !AddFolder(listed, folders)) {
      return false;
    }
  }
  return true;
}

void SetCount(PluginPanelItem* item, int column, long count) {
  if (count >= 0) FormatText(item->CustomColumnData[column], kCountColumnSize, "%ld", count);
}

// MESSAGES, RECENT and UNSEEN of the folder from its STATUS response.
void ReadCounts(IMAP& imap, Folder* folder) {
  if (imap.Status(folder->name.c_str(), "(MESSAGES RECENT UNSEEN)") != 0) return;
  const char* response = imap.GetResponse();
  ResponseAnswer answer;
  for (int64_t at = 0; AnswerAt(response, imap.ResponseUsed, at, &answer); at = answer.next) {
    MailboxCounts counts;
    if (!ReadStatusAnswer(response + answer.start, answer.end - answer.start, &counts)) continue;
    SetCount(&folder->item, 1, counts.messages);
    SetCount(&folder->item, 2, counts.recent);
    SetCount(&folder->item, 3, counts.unseen);
    return;
  }
}

// The counts of the folders from `first` on, under a bar that counts them. A connection
// that broke (the break key, a time-out) ends the round, told once: the other counts
// stay unknown.
void ReadAllCounts(IMAP& imap, std::vector<Folder>* folders, size_t first, int op_mode) {
  if (first >= folders->size()) return;
  const size_t count = folders->size() - first;
  const int total = count > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
  Bar bar(total, Msg(154), 30);
  for (size_t f = 0; f < count; ++f) {
    ReadCounts(imap, &(*folders)[first + f]);
    if (!imap.ConnectionWorks()) {
      if ((op_mode & OPM_FIND) == 0) ShowError(imap.LastError());
      return;
    }
    bar.Update(f + 1 < static_cast<size_t>(total) ? static_cast<int>(f + 1) : total);
  }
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
        if (imap.List("\"\"", pattern) != 0) {
          if ((op_mode & OPM_FIND) == 0) ShowError(imap.LastError());
          last_list_failed = true;
          if (!imap.ConnectionWorks()) break;
          continue;
        }
        last_list_failed = false;
        if (!AddListedFolders(imap, &folders)) break;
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
