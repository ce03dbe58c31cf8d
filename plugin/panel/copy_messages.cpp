#include "plugin/panel/copy_messages.h"

#include <cstring>

#include "api/plugin_api.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/session_reopen.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/input_box.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

const char* UidOf(const PluginPanelItem& item) {
  if (item.CustomColumnData == nullptr || item.CustomColumnNumber <= 3 || item.CustomColumnData[3] == nullptr) {
    return "0";
  }
  return item.CustomColumnData[3];
}

// Copies (and when moving flags) one message; true on success. *flagged tells whether
// a message was copied and then flagged \Deleted, so that an expunge may remove it.
bool CopyOne(IMAP* imap, const PluginPanelItem& item, const char* folder, bool move, bool* flagged) {
  const long n = MessageNumberOf(item.FindData.cFileName);
  if (n == 0) return true;
  // Copied by its unique identifier: the number the listing gave may belong to another
  // message by now (another client expunging), and the move flags by identifier.
  const char* uid = UidOf(item);
  int result = std::strcmp(uid, "0") != 0 ? imap->UidCopy(uid, folder) : imap->Copy(static_cast<int>(n), folder);
  if (result == 0 && move) {
    result = imap->UidStore(UidOf(item));
    if (result == 0) *flagged = true;
  }
  if (result != 0) {
    ShowError(imap->LastError());
    return false;
  }
  return true;
}

}  // namespace

void CopyMessagesToFolder(Corvane* panel, bool move) {
  const char* title = Msg(move ? 243 : 241);
  const char* prompt = Msg(move ? 244 : 242);
  PanelInfo info{};
  if (!Startup.Control(panel->handle(), FCTL_GETPANELINFO, &info)) return;
  if (!panel->Imap || !panel->Imap->Connected) return;
  const bool on_dots = info.PanelItems == nullptr || info.CurrentItem < 0 || info.CurrentItem >= info.ItemsNumber ||
                       std::strcmp(info.PanelItems[info.CurrentItem].FindData.cFileName, "..") == 0;
  if (info.SelectedItemsNumber == 0 && on_dots) return;
  char folder[kInputBoxResultSize] = "";
  if (InputBox(title, prompt, "", folder) != 0 || folder[0] == '\0') return;
  if (move) panel->ClearCache();
  if (!ReopenLostSession(panel)) return;

  IMAP* imap = panel->Imap.get();
  // Only a move that copied and flagged a message expunges: a failed copy must leave
  // the folder as it was.
  bool flagged = false;
  if (info.SelectedItemsNumber > 1) {
    bool unselected = false;
    for (int i = 0; i < info.ItemsNumber; ++i) {
      PluginPanelItem& item = info.PanelItems[i];
      if ((item.Flags & PPIF_SELECTED) == 0) continue;
      if (!CopyOne(imap, item, folder, move, &flagged)) break;
      item.Flags &= ~PPIF_SELECTED;
      unselected = true;
    }
    if (unselected) Startup.Control(panel->handle(), FCTL_SETSELECTION, &info);
  } else if (!on_dots) {
    CopyOne(imap, info.PanelItems[info.CurrentItem], folder, move, &flagged);
  }
  if (move) {
    if (flagged && imap->Expunge() != 0) ShowError(imap->LastError());
    Startup.Control(panel->handle(), FCTL_UPDATEPANEL, nullptr);
  }
  Startup.Control(panel->handle(), FCTL_REDRAWPANEL, nullptr);
}

}  // namespace corvane
