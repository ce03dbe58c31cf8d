/*
 * Runs the address book over a working copy of the file. RunAddressBook reads the file into lines,
 * copies each entry line into a WorkingEntry that remembers its line, sorts those by the first
 * letter of the AdrBookSort setting, and hands them to RunMenu for editing, adding, deleting or
 * checking. MergeEntries then folds the working list back into the lines by LineIndex. The rebuilt
 * text replaces the file unless the file existed and the text is unchanged. When picking, the
 * checked entries, or else the cursor's entry, are appended to the recipients text.
 */
#include "plugin/compose/address_book.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "plugin/compose/address_book_entry.h"
#include "plugin/compose/address_book_file.h"
#include "plugin/compose/ask_yes_no.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// One entry of the menu; LineIndex is its line in the file, -1 for one added now.
struct WorkingEntry {
  AddressEntry Fields;
  int LineIndex;
  bool Deleted;
  bool Checked;
};

// Each value is the index of its key in kBreakKeys. The menu reports that index in break_code, and
// the code treats a code below zero as Enter.
enum BreakKey { kSpace = 0, kEditKey = 1, kAddKey = 2, kDeleteKey = 3 };
// The trailing 0 ends the list.
const int kBreakKeys[] = {VK_SPACE, VK_F4, VK_F7, VK_F8, 0};

// Gives the field a sort letter names, in either case, or null for any other letter.
const char* SortField(const AddressEntry& entry, char letter) {
  switch (letter) {
    case 'N': case 'n': return entry.Name;
    case 'E': case 'e': return entry.EMail;
    case 'C': case 'c': return entry.Comment;
    default: return nullptr;
  }
}

// Neighbouring pairs are swapped until a pass swaps none: equal entries keep their order.
void SortEntries(std::vector<WorkingEntry>* entries, char letter) {
  // An empty entry only tests the letter, so an unknown or empty sort letter keeps the file's
  // order.
  if (SortField(AddressEntry{}, letter) == nullptr) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 0; i + 1 < entries->size(); ++i) {
      WorkingEntry& a = (*entries)[i];
      WorkingEntry& b = (*entries)[i + 1];
      if (CompareNoCase(SortField(a.Fields, letter), SortField(b.Fields, letter)) > 0) {
        std::swap(a, b);
        swapped = true;
      }
    }
  }
}

void BuildMenuItems(const std::vector<WorkingEntry>& entries, std::vector<FarMenuItem>* items) {
  // Assign resets every item, so the Selected mark from the previous round does not stay on an old
  // entry.
  items->assign(entries.size(), FarMenuItem{});
  for (size_t i = 0; i < entries.size(); ++i) {
    const WorkingEntry& entry = entries[i];
    // Two fields of 79 characters, plus "(-) ", " <", ">" and the terminator, come to 166 bytes,
    // which fits in 168.
    char shown[2 * kAddressFieldSize + 8];
    FormatText(shown, sizeof(shown), entry.Deleted ? "(-) %s <%s>" : "%s <%s>", entry.Fields.Name,
               entry.Fields.EMail);
    FarMenuItem& item = (*items)[i];
    // Name and address are padded or cut to 39 columns and the comment to 25, on either side of a
    // separator byte, so the columns line up.
    FormatText(item.Text, sizeof(item.Text), "%-39.39s \xB3 %-25.25s", shown, entry.Fields.Comment);
    item.Checked = entry.Checked;
  }
}

// A field holding the delimiter would split into two fields the next time the file is
// read; the delimiter becomes a blank.
void StoreEntry(const AddressEntry& edited, const AddressFormat& format, AddressEntry* target) {
  *target = edited;
  for (char* field : {target->Name, target->EMail, target->Comment}) {
    for (char* c = field; *c != '\0'; ++c) {
      if (*c == format.Delimiter) *c = ' ';
    }
  }
}

void AppendRecipient(char* recipients, const AddressEntry& entry, bool* appended) {
  size_t length = std::strlen(recipients);
  // The 4 covers ";", " <" and ">". An entry that would reach 510 bytes is skipped without a word.
  // For example, 400 bytes already held plus a 60-byte name and a 50-byte address give 514, so
  // nothing is appended.
  if (length + std::strlen(entry.Name) + std::strlen(entry.EMail) + 4 >= 510) return;
  if (length > 0) AppendText(recipients, kRecipientsSize, ";");
  AppendFormat(recipients, kRecipientsSize, "%s <%s>", entry.Name, entry.EMail);
  *appended = true;
}

// Runs the menu until Esc, or Enter when picking. Gives whether it ended with Enter
// and leaves the cursor's entry in *current.
bool RunMenu(std::vector<WorkingEntry>* entries, const AddressFormat& format, bool picking, int* current) {
  std::vector<FarMenuItem> items;
  int cursor = 0;
  for (;;) {
    // Entries never shrink inside the loop, because F8 only marks them. So this fires only for an
    // empty book: it opens straight into the new-entry dialog, and cancelling it ends the menu as
    // Esc.
    if (entries->empty()) {
      WorkingEntry added{};
      if (!EditEntry(129, &added.Fields)) return false;
      StoreEntry(added.Fields, format, &added.Fields);
      added.LineIndex = -1;
      entries->push_back(added);
    }
    int count = static_cast<int>(entries->size());
    if (cursor >= count) cursor = count - 1;
    BuildMenuItems(*entries, &items);
    // The host opens the menu on the Selected item, so the cursor stays where it was between
    // rounds.
    items[static_cast<size_t>(cursor)].Selected = 1;
    int break_code = -1;
    int chosen = Startup.Menu(Startup.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, Msg(126),
                              Msg(picking ? 127 : 171), "AdrBook", kBreakKeys, &break_code, items.data(), count);
    // Esc, and any index out of range, ends the menu as a non-Enter exit.
    if (chosen < 0 || chosen >= count) return false;
    cursor = chosen;
    *current = cursor;
    WorkingEntry& entry = (*entries)[static_cast<size_t>(cursor)];
    if (break_code == kSpace) {
      if (picking) {
        entry.Checked = !entry.Checked;
        // Space toggles the check and steps down one entry, so pressing it repeatedly checks a run
        // of entries. When managing, Space only redraws the menu.
        if (cursor + 1 < count) ++cursor;
      }
    } else if (break_code == kEditKey || (break_code < 0 && !picking)) {
      AddressEntry edited = entry.Fields;
      if (EditEntry(128, &edited)) StoreEntry(edited, format, &entry.Fields);
    } else if (break_code == kAddKey) {
      // An added entry goes at the end, unsorted and without a file line, until the book is opened
      // again.
      WorkingEntry added{};
      if (EditEntry(129, &added.Fields)) {
        StoreEntry(added.Fields, format, &added.Fields);
        added.LineIndex = -1;
        entries->push_back(added);
      }
    } else if (break_code == kDeleteKey) {
      // Asks with message 249 for a deleted entry and 133 otherwise. Only yes (0) flips the mark.
      if (AskYesNo(entry.Deleted ? 249 : 133) == 0) entry.Deleted = !entry.Deleted;
    } else if (break_code < 0) {
      return true;  // Enter while picking
    }
  }
}

// Entries from the file take their edited fields or are marked deleted; added ones
// are appended, unless they were deleted again.
void MergeEntries(const std::vector<WorkingEntry>& entries, std::vector<AddressLine>* lines) {
  // LineIndex moves with its entry through the sort, so each entry writes back into its own line
  // and the file keeps its order.
  for (const WorkingEntry& entry : entries) {
    if (entry.LineIndex >= 0) {
      AddressLine& line = (*lines)[static_cast<size_t>(entry.LineIndex)];
      line.Fields = entry.Fields;
      line.State = entry.Deleted ? kAddressDeleted : kAddressEntry;
    } else if (!entry.Deleted) {
      AddressLine line{};
      line.Fields = entry.Fields;
      line.State = kAddressEntry;
      lines->push_back(std::move(line));
    }
  }
}

void RunAddressBook(char* recipients) {
  bool picking = recipients != nullptr;
  // The text is emptied first, so Esc leaves no recipients.
  if (picking) recipients[0] = '\0';
  AddressFormat format = CurrentAddressFormat();

  std::vector<AddressLine> lines;
  std::string old_content;
  bool existed = false;
  // A file read only in part is never written back, so its unread lines are not lost.
  if (ReadAddressBookFile(AddressBookPath, format, &lines, &old_content, &existed) != 0) {
    ShowError(Msg(263));
    return;
  }
  std::vector<WorkingEntry> entries;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Comment lines are not shown in the menu. They stay in lines and are written back where they
    // were.
    if (lines[i].State != kAddressEntry) continue;
    entries.push_back(WorkingEntry{lines[i].Fields, static_cast<int>(i), false, false});
  }
  SortEntries(&entries, AdrBookSort[0]);

  int current = 0;
  bool entered = RunMenu(&entries, format, picking, &current);

  if (picking && entered) {
    bool appended = false;
    for (const WorkingEntry& entry : entries) {
      if (entry.Checked) AppendRecipient(recipients, entry.Fields, &appended);
    }
    // entered is true only after the menu showed at least one entry, so current indexes a real
    // entry.
    if (!appended) AppendRecipient(recipients, entries[static_cast<size_t>(current)].Fields, &appended);
  }

  // Merging also happens after Esc: changes made in the menu are saved however it ended.
  MergeEntries(entries, &lines);
  std::string content = AddressBookText(lines, format);
  // An address book read back unchanged is not rewritten, so that one on a read-only
  // disk can still be used for picking.
  if (existed && content == old_content) return;
  if (ReplaceFileContents(AddressBookPath, content) != 0) ShowError(Msg(263));
}

}  // namespace

void AddressBook(char* recipients) {
  try {
    // An allocation failure anywhere in the book shows message 16 instead of leaving the function.
    RunAddressBook(recipients);
  } catch (const std::bad_alloc&) {
    ShowError(Msg(16));
  }
}

}  // namespace corvane
