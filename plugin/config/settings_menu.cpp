/*
 * Runs the plugin's configuration menu: six entries titled by message 111, each opening one
 * settings page. The menu loops until it is left, keeping the entry last run highlighted.
 */
#include "plugin/config/settings_menu.h"

#include "plugin/config/address_book_page.h"
#include "plugin/config/charset_page.h"
#include "plugin/config/compose_page.h"
#include "plugin/config/connection_page.h"
#include "plugin/config/files_page.h"
#include "plugin/config/panel_page.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {
const int kPageCount = 6;
// Entry i of this table is case i of the switch below; message 250, at index 4, names the address
// book page.
const int kPageMessages[kPageCount] = {218, 219, 220, 221, 250, 222};
}  // namespace

void SettingsMenu(CharsetTable* charsets) {
  FarMenuItem items[kPageCount] = {};
  // The texts are copied once; each page gets its own entry's text to title its frame.
  for (int i = 0; i < kPageCount; ++i) CopyText(items[i].Text, Msg(kPageMessages[i]));
  int chosen = 0;
  for (;;) {
    // The first round highlights entry 0, and each later round highlights the page just run.
    for (int i = 0; i < kPageCount; ++i) items[i].Selected = i == chosen;
    chosen = Startup.Menu(Startup.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, Msg(111), nullptr,
                          "PluginSettings", nullptr, nullptr, items, kPageCount);
    // Esc gives a negative result, which ends the menu.
    if (chosen < 0 || chosen >= kPageCount) return;
    const char* text = items[chosen].Text;
    switch (chosen) {
      case 0: PanelPage(text); break;
      case 1: FilesPage(text); break;
      case 2: ConnectionPage(text); break;
      case 3: CharsetPage(charsets, text); break;
      case 4: AddressBookPage(text); break;
      case 5: ComposePage(text); break;
    }
  }
}

}  // namespace corvane
