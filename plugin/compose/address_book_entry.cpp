/*
 * Builds the entry dialog from a template whose three edit fields start from the entry's texts. It
 * runs the dialog and copies the edited texts back only when OK ended it.
 */
#include "plugin/compose/address_book_entry.h"

#include "plugin/shell/dialog_template.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {
// Indexes into the template: the edit fields sit at 2, 4 and 6, and OK at 7. The dialog's result
// is compared with kOk.
enum : int { kName = 2, kEMail = 4, kComment = 6, kOk = 7, kItemCount = 9 };
}  // namespace

bool EditEntry(int title, AddressEntry* entry) {
  const DialogTemplateItem templates[kItemCount] = {
      {DI_DOUBLEBOX, 3, 1, 66, 9, 0, 0, 0, 0, title},
      {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, 130},
      {DI_EDIT, 18, 3, 64, 3, 1, 0, 0, 0, TextRef(entry->Name)},
      {DI_TEXT, 5, 5, 0, 0, 0, 0, 0, 0, 131},
      {DI_EDIT, 18, 5, 64, 5, 0, 0, 0, 0, TextRef(entry->EMail)},
      {DI_TEXT, 5, 7, 0, 0, 0, 0, 0, 0, 132},
      {DI_EDIT, 18, 7, 64, 7, 0, 0, 0, 0, TextRef(entry->Comment)},
      {DI_BUTTON, 3, 10, 0, 0, 0, 0, 0, 1, 11},
      {DI_BUTTON, 11, 10, 0, 0, 0, 0, 0, 0, 12},
  };
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(templates, items, kItemCount);
  // Cancel, Esc or any other result leaves the entry untouched.
  if (Startup.Dialog(Startup.ModuleNumber, -1, -1, 70, 12, "AdrBook", items, kItemCount) != kOk) return false;
  CopyText(entry->Name, items[kName].Data);
  CopyText(entry->EMail, items[kEMail].Data);
  CopyText(entry->Comment, items[kComment].Data);
  return true;
}

}  // namespace corvane
