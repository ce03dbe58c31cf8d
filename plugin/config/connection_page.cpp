/*
 * Shows the settings page for the network time-out, quick-view limits, resumed downloads, session
 * debugging and the IMAP inbox. It follows a fixed order: expand the template, read six settings
 * by name, fill the items, show the page at 69 by 15, and on OK copy the items back and write all
 * six. Timeout is read and set through load and store, unlike the other settings, which are plain
 * assignments.
 */
#include "plugin/config/connection_page.h"

#include "plugin/config/settings_page.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Positions in kTemplate. Items 1, 3, 4, 6, 8 and 11 are labels, and item 14 is Cancel.
enum : int {
  kTimeout = 2,
  kQuickViewLines = 5,
  kQuickViewBytes = 7,
  kResumeDownload = 9,
  kDebugSession = 10,
  kImapInbox = 12,
  kOk = 13
};
const int kItemCount = 15;
const char kEmpty[] = "";

// The three fixed-width fields span 3, 4 and 4 columns (X1 to X2 inclusive), which bounds how many
// characters each number field can take.
const DialogTemplateItem kTemplate[kItemCount] = {
    {DI_DOUBLEBOX, 3, 1, 65, 12, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, 147},
    {DI_FIXEDIT, 25, 3, 27, 0, 1, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 29, 3, 0, 0, 0, 0, 0, 0, 148},
    {DI_TEXT, 5, 4, 0, 0, 0, 0, 0, 0, 165},
    {DI_FIXEDIT, 25, 4, 28, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 30, 4, 0, 0, 0, 0, 0, 0, 166},
    {DI_FIXEDIT, 37, 4, 40, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 42, 4, 0, 0, 0, 0, 0, 0, 167},
    {DI_CHECKBOX, 5, 6, 0, 0, 0, 0, 0, 0, 182},
    {DI_CHECKBOX, 5, 8, 0, 0, 0, 0, 0, 0, 227},
    {DI_TEXT, 5, 10, 0, 0, 0, 0, 0, 0, 228},
    {DI_EDIT, 27, 10, 62, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_BUTTON, 3, 13, 0, 0, 0, 0, 0, 1, 11},
    {DI_BUTTON, 11, 13, 0, 0, 0, 0, 0, 0, 12},
};

}  // namespace

void ConnectionPage(const char* item_text) {
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(kTemplate, items, kItemCount);

  ReadPluginSetting("Timeout");
  ReadPluginSetting("QuickViewLines");
  ReadPluginSetting("QuickViewBytes");
  ReadPluginSetting("ResumeDownload");
  ReadPluginSetting("DebugSession");
  ReadPluginSetting("IMAP_Inbox");

  // The three numbers go in as text and come back through ItemNumber.
  FillItemNumber(&items[kTimeout], Timeout.load());
  FillItemNumber(&items[kQuickViewLines], QuickViewLines);
  FillItemNumber(&items[kQuickViewBytes], QuickViewBytes);
  items[kResumeDownload].Param.Selected = ResumeDownload != 0;
  items[kDebugSession].Param.Selected = DebugSession != 0;
  FillItemText(&items[kImapInbox], IMAP_Inbox);

  // Only OK, item 13 and the default button, leads to any change.
  if (ShowSettingsPage(item_text, items, kItemCount, 69, 15) != kOk) return;

  // The new time-out is published with one store after parsing the field's text.
  Timeout.store(ItemNumber(items[kTimeout]));
  QuickViewLines = ItemNumber(items[kQuickViewLines]);
  QuickViewBytes = ItemNumber(items[kQuickViewBytes]);
  ResumeDownload = ItemChecked(items[kResumeDownload]);
  DebugSession = ItemChecked(items[kDebugSession]);
  CopyText(IMAP_Inbox, items[kImapInbox].Data);

  // Every setting on the page is written, including unchanged ones.
  WritePluginSetting("Timeout");
  WritePluginSetting("QuickViewLines");
  WritePluginSetting("QuickViewBytes");
  WritePluginSetting("ResumeDownload");
  WritePluginSetting("DebugSession");
  WritePluginSetting("IMAP_Inbox");
}

}  // namespace corvane
