/*
 * Shows the character set settings page: incoming and outgoing default sets as radio groups, each
 * with a free text edit for another set, and name and table prefix edits for the three user sets.
 * It reads the two default settings and the user sets into the caller's table, then preselects the
 * radios by comparing names with table entries 2 and 3. On OK it copies the choices back, cutting
 * typed text to the field sizes, and writes them out.
 */
#include "plugin/config/charset_page.h"

#include "plugin/config/settings_page.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Item indexes in kTemplate; the incoming radios 3 to 6 and the outgoing radios 8 to 10 are
// separate groups.
enum : int {
  kInNone = 3,
  kInKoi8 = 4,
  kInWindows = 5,
  kInOther = 6,
  kInOtherName = 7,
  kOutKoi8 = 8,
  kOutWindows = 9,
  kOutOther = 10,
  kOutOtherName = 11,
  kOk = 21
};
const int kItemCount = 23;
const char kEmpty[] = "";
const int kKoi8 = 2;     // entries of the built-in sets in the table
const int kWindows = 3;
// A user set's item pair: name and table prefix.
const int kUserItems[3][2] = {{14, 16}, {17, 18}, {19, 20}};
// Value names of the user sets, in the same order as kUserItems and as the entries from
// kFirstUserCharset on.
const char* const kCharsetValues[3] = {"Charset1", "Charset2", "Charset3"};
const char* const kTableValues[3] = {"Table1", "Table2", "Table3"};
const size_t kNameSize = 20;     // names keep at most 19 characters
const size_t kPrefixSize = 100;  // prefixes at most 99

const DialogTemplateItem kTemplate[kItemCount] = {
    {DI_DOUBLEBOX, 3, 1, 65, 15, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, 136},
    {DI_TEXT, 6, 4, 0, 0, 0, 0, 0, 0, 245},
    {DI_RADIOBUTTON, 6, 5, 0, 0, 1, 0, DIF_GROUP, 0, 137},
    {DI_RADIOBUTTON, 6, 6, 0, 0, 0, 0, 0, 0, 138},
    {DI_RADIOBUTTON, 6, 7, 0, 0, 0, 0, 0, 0, 139},
    {DI_RADIOBUTTON, 6, 8, 0, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_EDIT, 10, 8, 30, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_RADIOBUTTON, 37, 5, 0, 0, 0, 0, DIF_GROUP, 0, 246},
    {DI_RADIOBUTTON, 37, 6, 0, 0, 0, 0, 0, 0, 247},
    {DI_RADIOBUTTON, 37, 7, 0, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_EDIT, 41, 7, 61, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 10, 0, 0, 0, 0, 0, 0, 226},
    {DI_TEXT, 5, 11, 0, 0, 0, 0, 0, 0, 209},
    {DI_EDIT, 16, 11, 31, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 34, 11, 0, 0, 0, 0, 0, 0, 210},
    {DI_EDIT, 43, 11, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_EDIT, 16, 12, 31, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_EDIT, 43, 12, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_EDIT, 16, 13, 31, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_EDIT, 43, 13, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_BUTTON, 3, 16, 0, 0, 0, 0, 0, 1, 11},
    {DI_BUTTON, 11, 16, 0, 0, 0, 0, 0, 0, 12},
};

// Case is ignored, so a stored name matching entry 2 in any case selects that radio; a name
// matching neither built-in set goes into the other edit, and an empty one keeps the first radio.
void FillIncoming(const CharsetTable& charsets, FarDialogItem* items) {
  int selected = kInNone;
  if (CompareNoCase(DefaultCharset, charsets.Entries[kKoi8].Name) == 0) {
    selected = kInKoi8;
  } else if (CompareNoCase(DefaultCharset, charsets.Entries[kWindows].Name) == 0) {
    selected = kInWindows;
  } else if (DefaultCharset[0] != '\0') {
    selected = kInOther;
    FillItemText(&items[kInOtherName], DefaultCharset);
  }
  items[selected].Param.Selected = 1;
}

// Unlike the incoming set, an empty outgoing set is shown as an other set.
void FillOutgoing(const CharsetTable& charsets, FarDialogItem* items) {
  // Starts at the Windows radio, so only a name equal to entry 3's keeps it; anything else but
  // entry 2's name goes into the other edit.
  int selected = kOutWindows;
  if (CompareNoCase(DefaultOutCharset, charsets.Entries[kKoi8].Name) == 0) {
    selected = kOutKoi8;
  } else if (CompareNoCase(DefaultOutCharset, charsets.Entries[kWindows].Name) != 0) {
    selected = kOutOther;
    FillItemText(&items[kOutOtherName], DefaultOutCharset);
  }
  items[selected].Param.Selected = 1;
}

}  // namespace

void CharsetPage(CharsetTable* charsets, const char* item_text) {
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(kTemplate, items, kItemCount);

  ReadPluginSetting("DefaultCharset");
  ReadPluginSetting("DefaultOutCharset");
  // The user sets are reloaded from the stored settings here, replacing what the caller's entries
  // held, so the page starts from what was saved.
  LoadUserCharsets(charsets);

  FillIncoming(*charsets, items);
  FillOutgoing(*charsets, items);
  for (int set = 0; set < 3; ++set) {
    const CharsetEntry& entry = charsets->Entries[kFirstUserCharset + set];
    FillItemText(&items[kUserItems[set][0]], entry.Name);
    FillItemText(&items[kUserItems[set][1]], entry.TablePrefix);
  }

  if (ShowSettingsPage(item_text, items, kItemCount, 69, 18) != kOk) return;

  const CharsetEntry* entries = charsets->Entries;
  // The built-in choices copy the table's own names, so the stored setting spells them as the
  // table does.
  if (items[kInKoi8].Param.Selected) {
    CopyText(DefaultCharset, entries[kKoi8].Name);
  } else if (items[kInWindows].Param.Selected) {
    CopyText(DefaultCharset, entries[kWindows].Name);
  } else if (items[kInNone].Param.Selected) {
    CopyText(DefaultCharset, entries[0].Name);
  } else {
    CopyText(DefaultCharset, kNameSize, items[kInOtherName].Data);
  }
  if (items[kOutKoi8].Param.Selected) {
    CopyText(DefaultOutCharset, entries[kKoi8].Name);
  } else if (items[kOutWindows].Param.Selected) {
    CopyText(DefaultOutCharset, entries[kWindows].Name);
  } else {
    CopyText(DefaultOutCharset, kNameSize, items[kOutOtherName].Data);
  }
  for (int set = 0; set < 3; ++set) {
    CharsetEntry& entry = charsets->Entries[kFirstUserCharset + set];
    // The edits replace the table's user entries before they are written, so the caller's table
    // holds the new names and prefixes afterwards.
    CopyText(entry.Name, kNameSize, items[kUserItems[set][0]].Data);
    CopyText(entry.TablePrefix, kPrefixSize, items[kUserItems[set][1]].Data);
  }

  WritePluginSetting("DefaultCharset");
  WritePluginSetting("DefaultOutCharset");
  // Written under the same value names that LoadUserCharsets reads.
  for (int set = 0; set < 3; ++set) {
    WriteCommonString(kCharsetValues[set], charsets->Entries[kFirstUserCharset + set].Name);
  }
  for (int set = 0; set < 3; ++set) {
    WriteCommonString(kTableValues[set], charsets->Entries[kFirstUserCharset + set].TablePrefix);
  }
}

}  // namespace corvane
