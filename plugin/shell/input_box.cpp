#include "plugin/shell/input_box.h"

#include "plugin/shell/dialog_template.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

// Item 2 is the edit and item 3 is the OK button, which is the default; item 4 is Cancel (message
// 12).
int InputBox(const char* title, const char* prompt, const char* initial, char* result) {
  const DialogTemplateItem templates[] = {
      {DI_DOUBLEBOX, 3, 1, 65, 6, 0, 0, 0, 0, TextRef(title)},
      {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, TextRef(prompt)},
      {DI_EDIT, 5, 4, 63, 0, 1, 0, 0, 0, TextRef(initial)},
      {DI_BUTTON, 3, 7, 0, 0, 0, 0, 0, 1, 11},
      {DI_BUTTON, 11, 7, 0, 0, 0, 0, 0, 0, 12},
  };
  FarDialogItem items[5];
  ExpandDialogTemplate(templates, items, 5);
  int exit = Startup.Dialog(Startup.ModuleNumber, -1, -1, 69, 9, nullptr, items, 5);
  // Any exit other than item 3, such as Cancel or Esc, gives 1 and leaves `result` untouched.
  if (exit != 3) return 1;
  // Copies the edited text, cut to 512 bytes.
  CopyText(result, kInputBoxResultSize, items[2].Data);
  return 0;
}

}  // namespace corvane
