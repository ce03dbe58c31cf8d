/*
 * Shows the settings page for composing mail. It expands a fixed item template and reads four
 * settings by name before filling the two checkboxes and two edit fields from the settings'
 * variables. It then shows the page and returns early unless the OK button ends it. On OK it
 * copies the items back into the variables and writes all four settings.
 */
#include "plugin/config/compose_page.h"

#include "plugin/config/settings_page.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Positions of items in kTemplate. kOk is the index of the OK button and is compared with the exit
// code of ShowSettingsPage.
enum : int { kUseCCFields = 1, kSearchHeader = 2, kNewMessageScript = 5, kReplyScript = 7, kOk = 8 };
const int kItemCount = 10;
const char kEmpty[] = "";

// Focus starts on item 1. Item 8 is the default button, so pressing Enter ends the page with kOk.
const DialogTemplateItem kTemplate[kItemCount] = {
    {DI_DOUBLEBOX, 3, 1, 65, 10, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_CHECKBOX, 5, 3, 0, 0, 1, 0, 0, 0, 173},
    {DI_CHECKBOX, 5, 4, 0, 0, 0, 0, 0, 0, 181},
    {DI_TEXT, 5, 6, 0, 0, 0, 0, 0, 0, 192},
    {DI_TEXT, 5, 7, 0, 0, 0, 0, 0, 0, 193},
    {DI_EDIT, 20, 7, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 8, 0, 0, 0, 0, 0, 0, 194},
    {DI_EDIT, 20, 8, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_BUTTON, 3, 11, 0, 0, 0, 0, 0, 1, 11},
    {DI_BUTTON, 11, 11, 0, 0, 0, 0, 0, 0, 12},
};

}  // namespace

void ComposePage(const char* item_text) {
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(kTemplate, items, kItemCount);

  ReadPluginSetting("UseCCFields");
  ReadPluginSetting("SearchHeader");
  ReadPluginSetting("NewMessageScript");
  ReadPluginSetting("ReplyScript");

  items[kUseCCFields].Param.Selected = UseCCFields != 0;
  items[kSearchHeader].Param.Selected = SearchHeader != 0;
  FillItemText(&items[kNewMessageScript], NewMessageScript);
  FillItemText(&items[kReplyScript], ReplyScript);

  // Any other exit, such as Cancel or Esc, leaves both the variables and the stored settings as
  // they were.
  if (ShowSettingsPage(item_text, items, kItemCount, 69, 13) != kOk) return;

  // Each checkbox state becomes the setting's new value.
  UseCCFields = ItemChecked(items[kUseCCFields]);
  SearchHeader = ItemChecked(items[kSearchHeader]);
  CopyText(NewMessageScript, items[kNewMessageScript].Data);
  CopyText(ReplyScript, items[kReplyScript].Data);

  WritePluginSetting("UseCCFields");
  WritePluginSetting("NewMessageScript");
  WritePluginSetting("ReplyScript");
  WritePluginSetting("SearchHeader");
}

}  // namespace corvane
