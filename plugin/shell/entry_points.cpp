// The entry points: the host's only way into the plugin. The panel entry points run
// under the guard that turns an escaping exception into the fatal-error box.
#include "plugin/shell/entry_points.h"

#include <memory>

#include "plugin/config/charset_table.h"
#include "plugin/config/settings_menu.h"
#include "plugin/shell/break_event.h"
#include "plugin/shell/guard.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_info.h"
#include "plugin/shell/startup.h"

using namespace corvane;

extern "C" {

void SetStartupInfo(const PluginStartupInfo* Info) { InitialiseFromHost(Info); }

void GetPluginInfo(PluginInfo* Info) { FillPluginInfo(Info); }

HANDLE OpenPlugin(int OpenFrom, intptr_t Item) {
  (void)OpenFrom;
  (void)Item;
  if (!HostIsRecentEnough()) {
    ShowError(Msg(140));
    return INVALID_HANDLE_VALUE;
  }
  // Panels come with the panel object; until then the plugin opens none.
  return INVALID_HANDLE_VALUE;
}

void ClosePlugin(HANDLE) {}

int GetFindData(HANDLE, PluginPanelItem** pPanelItem, int* pItemsNumber, int) {
  return RunGuarded("GetFindData", FALSE, [&] {
    *pPanelItem = nullptr;
    *pItemsNumber = 0;
    return FALSE;
  });
}

void FreeFindData(HANDLE, PluginPanelItem*, int) {
  RunGuardedVoid("FreeFindData", [] {});
}

void GetOpenPluginInfo(HANDLE, OpenPluginInfo* Info) { Info->StructSize = sizeof(OpenPluginInfo); }

int SetDirectory(HANDLE, const char*, int) {
  return RunGuarded("SetDirectory", FALSE, [] { return FALSE; });
}

int DeleteFiles(HANDLE, PluginPanelItem*, int, int) {
  return RunGuarded("DeleteFiles", FALSE, [] { return FALSE; });
}

int ProcessKey(HANDLE, int, unsigned int) {
  return RunGuarded("ProcessKey", FALSE, [] { return FALSE; });
}

int GetFiles(HANDLE, PluginPanelItem*, int, int, char*, int) {
  return RunGuarded("GetFiles", -1, [] { return 0; });
}

int PutFiles(HANDLE, PluginPanelItem*, int, int, int) {
  return RunGuarded("PutFiles", -1, [] { return 0; });
}

// FE_BREAK comes from another thread while the host's thread is busy; whatever runs
// there looks at the flag. The host's own handling of the event goes on.
int ProcessEvent(HANDLE, int Event, void*) {
  if (Event == FE_BREAK) RaiseBreak();
  return FALSE;
}

int Configure(int ItemNumber) {
  if (ItemNumber != 0) return FALSE;
  // The menu's own character-set table names the sets its page edits; without one
  // there is no menu.
  std::unique_ptr<CharsetTable> charsets = CreateCharsetTable();
  if (charsets == nullptr) return FALSE;
  SettingsMenu(charsets.get());
  ReleaseCharsetTable(&charsets);
  return FALSE;
}

}  // extern "C"
