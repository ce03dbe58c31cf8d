/*
 * Shows the address book settings page: it reads the three AdrBook settings, fills the two
 * fixed-length edits and the sort radios from them, and writes all three back only when the dialog
 * closes on the OK item. The sort order is stored as one letter.
 */
#include "plugin/config/address_book_page.h"

#include "plugin/config/settings_page.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Item indexes in kTemplate; the three sort radios form one group that starts at kSortByName.
enum : int { kFields = 2, kDelimiter = 4, kSortByName = 6, kSortByAddress = 7, kSortByComment = 8, kOk = 9 };
const int kItemCount = 11;
const char kEmpty[] = "";

const DialogTemplateItem kTemplate[kItemCount] = {
    {DI_DOUBLEBOX, 3, 1, 50, 10, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, 251},
    {DI_FIXEDIT, 46, 3, 48, 0, 1, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 4, 0, 0, 0, 0, 0, 0, 252},
    {DI_FIXEDIT, 48, 4, 48, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 6, 0, 0, 0, 0, 0, 0, 253},
    {DI_RADIOBUTTON, 24, 6, 0, 0, 0, 0, DIF_GROUP, 0, 254},
    {DI_RADIOBUTTON, 24, 7, 0, 0, 0, 0, 0, 0, 255},
    {DI_RADIOBUTTON, 24, 8, 0, 0, 0, 0, 0, 0, 256},
    {DI_BUTTON, 3, 11, 0, 0, 0, 0, 0, 1, 11},
    {DI_BUTTON, 11, 11, 0, 0, 0, 0, 0, 0, 12},
};

// Maps the stored letter to its radio in either case; any other first character, including the
// terminator of an empty setting, selects sorting by name.
int SortItem(char letter) {
  if (letter == 'C' || letter == 'c') return kSortByComment;
  if (letter == 'E' || letter == 'e') return kSortByAddress;
  return kSortByName;
}

}  // namespace

void AddressBookPage(const char* item_text) {
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(kTemplate, items, kItemCount);

  ReadPluginSetting("AdrBookFld");
  ReadPluginSetting("AdrBookDelim");
  ReadPluginSetting("AdrBookSort");

  FillItemText(&items[kFields], AdrBookFld);
  FillItemText(&items[kDelimiter], AdrBookDelim);
  items[SortItem(AdrBookSort[0])].Param.Selected = 1;

  if (ShowSettingsPage(item_text, items, kItemCount, 54, 13) != kOk) return;

  CopyText(AdrBookFld, items[kFields].Data);
  CopyText(AdrBookDelim, items[kDelimiter].Data);
  // Stored in upper case; when neither the address nor the comment radio is selected, N is stored.
  CopyText(AdrBookSort, items[kSortByAddress].Param.Selected   ? "E"
                        : items[kSortByComment].Param.Selected ? "C"
                                                               : "N");

  WritePluginSetting("AdrBookFld");
  WritePluginSetting("AdrBookDelim");
  WritePluginSetting("AdrBookSort");
}

}  // namespace corvane
