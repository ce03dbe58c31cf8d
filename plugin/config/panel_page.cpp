/*
 * Builds the settings page for the disks-menu entry and the message list view from a fixed dialog
 * template. It reads five plugin settings, copies each into its item, and shows the page. Only
 * when the page is closed with OK are the item contents read back and the settings written.
 */
#include "plugin/config/panel_page.h"

#include "plugin/config/settings_page.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Indices into kTemplate; kOk is the first button, and ShowSettingsPage's result is compared
// against it.
enum : int { kAddToDisksMenu = 4, kDisksMenuDigit = 6, kColumns = 8, kWidths = 10, kFullSize = 11, kOk = 12 };
const int kItemCount = 14;
const char kEmpty[] = "";

// Item 0 is the frame, which ShowSettingsPage titles; the numbered entries take their text from
// messages.
const DialogTemplateItem kTemplate[kItemCount] = {
    {DI_DOUBLEBOX, 3, 1, 65, 14, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 3, 6, 0, 0, 0, 0, DIF_SEPARATOR, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, 112},
    {DI_TEXT, 5, 8, 0, 0, 0, 0, 0, 0, 115},
    {DI_CHECKBOX, 6, 4, 0, 0, 1, 0, 0, 0, 113},
    {DI_TEXT, 37, 4, 0, 0, 0, 0, 0, 0, 114},
    {DI_FIXEDIT, 34, 4, 34, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 6, 9, 0, 0, 0, 0, 0, 0, 116},
    {DI_EDIT, 44, 9, 62, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 6, 10, 0, 0, 0, 0, 0, 0, 117},
    {DI_EDIT, 44, 10, 62, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_CHECKBOX, 6, 12, 0, 0, 0, 0, 0, 0, 120},
    {DI_BUTTON, 3, 15, 0, 0, 0, 0, 0, 1, 11},
    {DI_BUTTON, 11, 15, 0, 0, 0, 0, 0, 0, 12},
};

}  // namespace

void PanelPage(const char* item_text) {
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(kTemplate, items, kItemCount);

  ReadPluginSetting("AddToDisksMenu");
  ReadPluginSetting("DisksMenuDigit");
  ReadPluginSetting("Columns");
  ReadPluginSetting("Widths");
  ReadPluginSetting("FullSize");

  items[kAddToDisksMenu].Param.Selected = AddToDisksMenu != 0;
  // Item 6 is a fixed edit one column wide, but "%1d" only sets a minimum width, so a value of 12
  // still gives "12".
  FillItemDigit(&items[kDisksMenuDigit], DisksMenuDigit);
  FillItemText(&items[kColumns], Columns);
  FillItemText(&items[kWidths], Widths);
  items[kFullSize].Param.Selected = FullSize != 0;

  // Any other close, such as Esc or the second button (item 13), leaves every setting as it was.
  if (ShowSettingsPage(item_text, items, kItemCount, 69, 17) != kOk) return;

  AddToDisksMenu = ItemChecked(items[kAddToDisksMenu]);
  // A field that holds no number gives 0.
  DisksMenuDigit = ItemNumber(items[kDisksMenuDigit]);
  CopyText(Columns, items[kColumns].Data);
  CopyText(Widths, items[kWidths].Data);
  FullSize = ItemChecked(items[kFullSize]);

  WritePluginSetting("AddToDisksMenu");
  WritePluginSetting("DisksMenuDigit");
  WritePluginSetting("Widths");
  WritePluginSetting("FullSize");
  WritePluginSetting("Columns");
}

}  // namespace corvane
