/*
 * Builds the copy or move dialog from a template, shows it, and on OK reads back the edited
 * destination and the auto-numbering checkbox.
 */
#include "plugin/panel/ask_destination.h"

#include <cstring>

#include "api/plugin_api.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Indexes into `templates` below, so they must follow its order: the edit is entry 3, the checkbox
// 5, OK 6, and the eight entries end with the cancel button.
enum DestinationItem { kEditItem = 3, kAutoNumberItem = 5, kOkButton = 6, kItemCount = 8 };

}  // namespace

int AskDestination(bool move, const char* destination, char* chosen, bool* auto_number) {
  char initial[kDestinationSize];
  CopyText(initial, destination);
  size_t length = std::strlen(initial);
  // A non-empty destination gets a trailing "/", so "/home/mail" becomes "/home/mail/"; an empty
  // one stays empty.
  if (length > 0 && initial[length - 1] != '/') AppendText(initial, "/");
  // Message 46 for a move and 45 for a copy; it titles the box and also labels the OK button.
  const int title = move ? 46 : 45;
  const DialogTemplateItem templates[kItemCount] = {
      {DI_DOUBLEBOX, 3, 1, 72, 8, 0, 0, 0, 0, title},
      {DI_TEXT, 5, 2, 0, 0, 0, 0, 0, 0, move ? 48 : 47},
      {DI_TEXT, 3, 4, 0, 0, 0, 0, DIF_SEPARATOR, 0, TextRef("")},
      {DI_EDIT, 5, 3, 70, 0, 1, 0, 0, 0, TextRef(initial)},
      {DI_TEXT, 3, 6, 0, 0, 0, 0, DIF_SEPARATOR, 0, TextRef("")},
      {DI_CHECKBOX, 5, 5, 0, 0, 0, 0, 0, 0, 185},
      {DI_BUTTON, 21, 7, 0, 0, 0, 0, 0, 1, title},
      {DI_BUTTON, 45, 7, 0, 0, 0, 0, 0, 0, 12},
  };
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(templates, items, kItemCount);
  // The dialog gives the index of the item that closed it; cancel (item 7) or any other result
  // gives 1 and leaves `chosen` and `auto_number` untouched.
  if (Startup.Dialog(Startup.ModuleNumber, -1, -1, 76, 10, nullptr, items, kItemCount) != kOkButton) return 1;
  // Read from the expanded items, where the dialog left the user's edits.
  CopyText(chosen, kDestinationSize, items[kEditItem].Data);
  *auto_number = items[kAutoNumberItem].Param.Selected != 0;
  return 0;
}

}  // namespace corvane
