/*
 * Shows the settings page for message file names, saved copies and file dates. It expands the
 * template, reads seven settings by name, fills the items, shows the page at 69 by 17, and on OK
 * copies every item back and writes all seven. The write order differs from the read order.
 */
#include "plugin/config/files_page.h"

#include "plugin/config/settings_page.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Positions in kTemplate. Items 1, 3, 6 and 9 are labels, and item 13 is Cancel.
enum : int {
  kLeadZero = 2,
  kExtension = 4,
  kUseNameFt = 5,
  kNameFormat = 7,
  kSaveMessages = 8,
  kSaveDir = 10,
  kUseMessageDate = 11,
  kOk = 12
};
const int kItemCount = 14;
const char kEmpty[] = "";

// Item 2 has X1 equal to X2 (43), so the LeadZero field is one column wide. The extension field at
// item 4 is also fixed-width, at 20 columns.
const DialogTemplateItem kTemplate[kItemCount] = {
    {DI_DOUBLEBOX, 3, 1, 65, 14, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, 118},
    {DI_FIXEDIT, 43, 3, 43, 0, 1, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 4, 0, 0, 0, 0, 0, 0, 119},
    {DI_FIXEDIT, 43, 4, 62, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_CHECKBOX, 5, 6, 0, 0, 0, 0, 0, 0, 223},
    {DI_TEXT, 5, 7, 0, 0, 0, 0, 0, 0, 224},
    {DI_EDIT, 13, 7, 62, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_CHECKBOX, 5, 9, 0, 0, 0, 0, 0, 0, 179},
    {DI_TEXT, 5, 10, 0, 0, 0, 0, 0, 0, 180},
    {DI_EDIT, 16, 10, 62, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_CHECKBOX, 5, 12, 0, 0, 0, 0, 0, 0, 208},
    {DI_BUTTON, 3, 15, 0, 0, 0, 0, 0, 1, 11},
    {DI_BUTTON, 11, 15, 0, 0, 0, 0, 0, 0, 12},
};

}  // namespace

void FilesPage(const char* item_text) {
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(kTemplate, items, kItemCount);

  ReadPluginSetting("Extension");
  ReadPluginSetting("LeadZero");
  ReadPluginSetting("UseNameFt");
  ReadPluginSetting("NameFormat");
  ReadPluginSetting("SaveMessages");
  ReadPluginSetting("SaveDir");
  ReadPluginSetting("UseMessageDate");

  // LeadZero is shown as a single digit to fit its one-column field, but is read back with
  // ItemNumber below.
  FillItemDigit(&items[kLeadZero], LeadZero);
  FillItemText(&items[kExtension], Extension);
  items[kUseNameFt].Param.Selected = UseNameFt != 0;
  FillItemText(&items[kNameFormat], NameFormat);
  items[kSaveMessages].Param.Selected = SaveMessages != 0;
  FillItemText(&items[kSaveDir], SaveDir);
  items[kUseMessageDate].Param.Selected = UseMessageDate != 0;

  // Any exit other than OK leaves every setting unchanged.
  if (ShowSettingsPage(item_text, items, kItemCount, 69, 17) != kOk) return;

  // Each value is overwritten from its item, whether or not the user touched it.
  LeadZero = ItemNumber(items[kLeadZero]);
  CopyText(Extension, items[kExtension].Data);
  UseNameFt = ItemChecked(items[kUseNameFt]);
  CopyText(NameFormat, items[kNameFormat].Data);
  SaveMessages = ItemChecked(items[kSaveMessages]);
  CopyText(SaveDir, items[kSaveDir].Data);
  UseMessageDate = ItemChecked(items[kUseMessageDate]);

  // All seven settings are written on every OK.
  WritePluginSetting("Extension");
  WritePluginSetting("LeadZero");
  WritePluginSetting("SaveDir");
  WritePluginSetting("SaveMessages");
  WritePluginSetting("UseMessageDate");
  WritePluginSetting("NameFormat");
  WritePluginSetting("UseNameFt");
}

}  // namespace corvane
