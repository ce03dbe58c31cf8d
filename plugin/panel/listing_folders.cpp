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
#include "plugin/shell/message_format.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "The server lists %d folders; a listing holds at most %d."
constexpr int kTooManyFoldersMessage = 430;

// 0xFA is the middle dot of the console code page.
const char kNoFlag = static_cast<char>(0xFA);

// A listed folder: what the LIST told, its name as the session takes it (console
// text, which STATUS asks for) and its counts. The panel items are made once every
// pattern is listed, straight into the array the host gets.
struct Folder {
  ListedMailbox listed;
  std::string name;
  MailboxCounts counts;
};

// The counts the folder list shows; a server offering LIST-STATUS sends them with the list.
const char kCountItems[] = "(MESSAGES RECENT UNSEEN)";

void AddListedFolders(std::vector<ListedMailbox>* listed, std::vector<MailboxCounts>* counts,
                      std::vector<Folder>* folders) {
  // Room for all of them at once: a list of many thousand folders is not moved about.
  folders->reserve(folders->size() + listed->size());
  for (size_t f = 0; f < listed->size(); ++f) {
    // Names go to the session as they are shown, in console text; it writes them in
    // modified UTF-7 on the wire.
    std::string name = MailboxNameForDisplay((*listed)[f].name);
    MailboxCounts folder_counts = f < counts->size() ? std::move((*counts)[f]) : MailboxCounts{};
    folders->push_back(Folder{std::move((*listed)[f]), std::move(name), std::move(folder_counts)});
  }
}

// The text of a count column: the number, or "?" when it is unknown.
void CountText(long count, char* text, size_t capacity) {
  if (count >= 0) {
    FormatText(text, capacity, "%ld", count);
  } else {
    CopyText(text, capacity, "?");
  }
}

// The folder's panel item: its shown name, the flags column and the counts.
bool MakeItem(const Folder& folder, PluginPanelItem* item) {
  ShownFolderName(folder.name.c_str(), item->FindData.cFileName, sizeof item->FindData.cFileName);
  item->FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  char flags[3] = {kNoFlag, kNoFlag, '\0'};
  if (folder.listed.HasFlag("\\Marked")) flags[0] = '!';
  // An extended LIST (the one that brings the counts) names a folder that only holds
  // others \NonExistent, which cannot be selected either.
  if (folder.listed.HasFlag("\\Noselect") || folder.listed.HasFlag("\\NonExistent")) flags[1] = 'N';
  char messages[kCountColumnSize], recent[kCountColumnSize], unseen[kCountColumnSize];
  CountText(folder.counts.messages, messages, sizeof messages);
  CountText(folder.counts.recent, recent, sizeof recent);
  CountText(folder.counts.unseen, unseen, sizeof unseen);
  const size_t capacities[] = {3, kCountColumnSize, kCountColumnSize, kCountColumnSize};
  const char* initial[] = {flags, messages, recent, unseen};
  return AllocateColumns(item, kFolderColumns, capacities, initial);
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
  for (size_t f = 0; f < count && f < counts.size(); ++f) (*folders)[first + f].counts = std::move(counts[f]);
  if (!imap.ConnectionWorks() && (op_mode & OPM_FIND) == 0) ShowError(imap.LastError());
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
        AddListedFolders(&listed, &counts, &folders);
        if (counted) continue;
      }
      ReadAllCounts(imap, &folders, first, op_mode);
      if (!imap.ConnectionWorks()) break;
    }
  }
  if (last_list_failed) folders.clear();

  if (folders.size() > static_cast<size_t>(kMostListedItems)) {
    char text[160];
    FormatMsg(text, sizeof(text), kTooManyFoldersMessage, "The server lists %d folders; a listing holds at most %d.",
              static_cast<int>(folders.size() > INT_MAX ? INT_MAX : folders.size()), kMostListedItems);
    if ((op_mode & OPM_FIND) == 0) ShowError(text);
    return FALSE;
  }
  const int total = static_cast<int>(folders.size());
  PluginPanelItem* list = NewItems(total);
  if (list == nullptr) {
    if ((op_mode & OPM_FIND) == 0) ShowError(Msg(16));
    return FALSE;
  }
  for (int f = 0; f < total; ++f) {
    if (!MakeItem(folders[f], &list[f])) {
      FreeItems(list, f);
      if ((op_mode & OPM_FIND) == 0) ShowError(Msg(16));
      return FALSE;
    }
  }
  *items = list;
  *count = total;
  FitFolderColumns(&panel->Description, list, *count);
  EnsureViewMode(panel, kFolderListMode);
  return TRUE;
}

}  // namespace corvane
