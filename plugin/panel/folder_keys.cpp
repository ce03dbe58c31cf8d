/*
 * Folder commands of the IMAP4 folder list: each checks that the session is connected, asks for a
 * name in an input box, sends the command, then shows the server's last error or reads the panel
 * again. Renaming works on the item under the cursor, whose shown name is turned back into the
 * server's folder name first.
 */
#include "plugin/panel/folder_keys.h"

#include <cstring>

#include "api/plugin_api.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/folder_names.h"
#include "plugin/panel/panel_refresh.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/input_box.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

bool Connected(Corvane* panel) { return panel->Imap && panel->Imap->Connected; }

// Shows the result of a folder command: the error, or the panel read again.
void Finish(Corvane* panel, int result) {
  if (result != 0) {
    ShowError(panel->Imap->LastError());
  } else {
    RefreshPanel(panel);
  }
}

}  // namespace

void CreateFolder(Corvane* panel) {
  if (!Connected(panel)) return;
  char name[kInputBoxResultSize] = "";
  if (InputBox(Msg(235), Msg(236), "", name) != 0 || name[0] == '\0') return;
  Finish(panel, panel->Imap->Create(name));
}

void RenameFolder(Corvane* panel) {
  PanelInfo info{};
  // Renaming needs exactly one target. Nothing happens when the panel is empty, the cursor lies
  // outside the list, or two or more items are selected.
  if (!Startup.Control(panel->handle(), FCTL_GETPANELINFO, &info)) return;
  if (info.ItemsNumber <= 0 || info.PanelItems == nullptr || info.CurrentItem < 0 ||
      info.CurrentItem >= info.ItemsNumber || info.SelectedItemsNumber >= 2 || !Connected(panel)) {
    return;
  }
  char shown[sizeof(info.PanelItems[0].FindData.cFileName)];
  // The last byte is forced to zero, so a name that fills the whole field still ends.
  std::memcpy(shown, info.PanelItems[info.CurrentItem].FindData.cFileName, sizeof(shown));
  shown[sizeof(shown) - 1] = '\0';
  if (std::strcmp(shown, "..") == 0) return;
  char old_name[sizeof(shown)];
  ServerFolderName(shown, old_name, sizeof(old_name));
  char name[kInputBoxResultSize] = "";
  if (InputBox(Msg(239), Msg(240), "", name) != 0 || name[0] == '\0') return;
  Finish(panel, panel->Imap->Rename(old_name, name));
}

}  // namespace corvane
