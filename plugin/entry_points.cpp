// The entry points: the host's only way into the plugin. Whatever they run of the
// plugin runs under the guard that turns an escaping exception into the fatal-error box.
#include "plugin/entry_points.h"

#include <memory>
#include <mutex>
#include <new>

#include "plugin/compose/editor_menu.h"
#include "plugin/config/charset_table.h"
#include "plugin/config/settings_menu.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/delete_files.h"
#include "plugin/panel/get_files.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/navigation.h"
#include "plugin/panel/panel_description.h"
#include "plugin/panel/process_key.h"
#include "plugin/panel/quick_view.h"
#include "plugin/panel/store_messages.h"
#include "plugin/panel/unflushed_copies.h"
#include "plugin/shell/break_event.h"
#include "plugin/shell/guard.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_info.h"
#include "plugin/shell/startup.h"

using namespace corvane;

namespace {

// The panel object of the editor's menu while it runs: the break event, which names no
// panel then, cancels its session.
std::mutex editor_panel_mutex;
Corvane* editor_panel = nullptr;

void SetEditorPanel(Corvane* panel) {
  std::lock_guard<std::mutex> lock(editor_panel_mutex);
  editor_panel = panel;
}

}  // namespace

extern "C" {

void SetStartupInfo(const PluginStartupInfo* Info) {
  ClearBreak();  // a host that starts anew has had no break yet
  InitialiseFromHost(Info);
  RemoveStaleQuickViewFiles();
}

void GetPluginInfo(PluginInfo* Info) { FillPluginInfo(Info); }

HANDLE OpenPlugin(int OpenFrom, intptr_t) {
  if (!HostIsRecentEnough()) {
    ShowError(Msg(140));
    return INVALID_HANDLE_VALUE;
  }
  // Making the panel reads the settings and the mailbox list.
  Corvane* panel = RunGuarded("OpenPlugin", static_cast<Corvane*>(nullptr), [] { return new (std::nothrow) Corvane; });
  if (panel == nullptr) return INVALID_HANDLE_VALUE;
  if (OpenFrom == OPEN_EDITOR) {
    // The editor's menu works with a panel object of its own and opens no panel.
    SetEditorPanel(panel);
    RunGuardedVoid("SendFromEditor", [&] { EditorMenu(panel->ForSending()); });
    SetEditorPanel(nullptr);
    delete panel;
    return INVALID_HANDLE_VALUE;
  }
  return panel->handle();
}

void ClosePlugin(HANDLE hPlugin) {
  Corvane* panel = Corvane::FromHandle(hPlugin);
  RunGuardedVoid("ClosePlugin", [&] {
    // The copies' flushes end while the user can still hear of a failure.
    (void)WaitForCopiesOnDisk(false);
    panel->EndSession();
  });
  // After a fault the sessions go without their goodbye; the panel goes in any case.
  panel->SetPop3(nullptr);
  panel->SetImap(nullptr);
  delete panel;
}

int GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode) {
  return RunGuarded("GetFindData", FALSE, [&] {
    return GetFindDataOf(Corvane::FromHandle(hPlugin), pPanelItem, pItemsNumber, OpMode);
  });
}

void FreeFindData(HANDLE, PluginPanelItem* PanelItem, int ItemsNumber) {
  RunGuardedVoid("FreeFindData", [&] { FreeFindDataOf(PanelItem, ItemsNumber); });
}

void GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info) {
  RunGuardedVoid("GetOpenPluginInfo", [&] { GetPanelInfo(Corvane::FromHandle(hPlugin), Info); });
}

int SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode) {
  return RunGuarded("SetDirectory", FALSE,
                    [&] { return SetDirectoryOf(Corvane::FromHandle(hPlugin), Dir, OpMode); });
}

int DeleteFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int OpMode) {
  return RunGuarded("DeleteFiles", FALSE,
                    [&] { return DeleteFilesOf(Corvane::FromHandle(hPlugin), PanelItem, ItemsNumber, OpMode); });
}

int ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState) {
  return RunGuarded("ProcessKey", FALSE,
                    [&] { return ProcessKeyOf(Corvane::FromHandle(hPlugin), Key, ControlState); });
}

int GetFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath, int OpMode) {
  return RunGuarded("GetFiles", -1, [&] {
    return GetFilesOf(Corvane::FromHandle(hPlugin), PanelItem, ItemsNumber, Move, DestPath, OpMode);
  });
}

int PutFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int, int) {
  return RunGuarded("PutFiles", -1,
                    [&] { return PutOrStoreFiles(Corvane::FromHandle(hPlugin), PanelItem, ItemsNumber); });
}

// FE_BREAK comes from another thread while the host's thread is busy: whatever runs
// there looks at the break flag, and a panel's sessions are cancelled. Without a
// panel (the editor's menu) the handle is INVALID_HANDLE_VALUE.
int ProcessEvent(HANDLE hPlugin, int Event, void*) {
  if (Event != FE_BREAK) return FALSE;
  RaiseBreak();
  if (hPlugin != nullptr && hPlugin != INVALID_HANDLE_VALUE) {
    Corvane::FromHandle(hPlugin)->Break();
  } else {
    std::lock_guard<std::mutex> lock(editor_panel_mutex);
    if (editor_panel != nullptr) editor_panel->Break();
  }
  return FALSE;
}

int Configure(int ItemNumber) {
  if (ItemNumber != 0) return FALSE;
  return RunGuarded("Configure", FALSE, [] {
    // The menu's own character-set table names the sets its page edits; without one
    // there is no menu.
    std::unique_ptr<CharsetTable> charsets = CreateCharsetTable();
    if (charsets == nullptr) return FALSE;
    SettingsMenu(charsets.get());
    ReleaseCharsetTable(&charsets);
    return FALSE;
  });
}

}  // extern "C"
