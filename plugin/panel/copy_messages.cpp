#include "plugin/panel/copy_messages.h"

#include <cstring>

#include "api/plugin_api.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/message_file_name.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/input_box.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

const char* UidOf(const PluginPanelItem& item) {
  if (item.CustomColumnData == nullptr || item.CustomColumnNumber <= 3 || item.CustomColumnData[3] == nullptr) {
    return "0";
  }
  return item.CustomColumnData[3];
}

// Copies (and when moving flags) one message; true on success. *copied tells whether
// the server now holds a copy.
bool CopyOne(IMAP* imap, const PluginPanelItem& item, const char* folder, bool move, bool* copied) {
  const long n = MessageNumberOf(item.FindData.cFileName);
  if (n == 0) return true;
  // Copied by its unique identifier: the number the listing gave may belong to another
  // message by now (another client expunging), and the move flags by identifier.
  const char* uid = UidOf(item);
  int result = std::strcmp(uid, "0") != 0 ? imap->UidCopy(uid, folder) : imap->Copy(static_cast<int>(n), folder);
  if (result == 0) {
    *copied = true;
    if (move) result = imap->UidStore(UidOf(item));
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

  IMAP* imap = panel->Imap.get();
  bool copied = false;
  if (info.SelectedItemsNumber > 1) {
    bool unselected = false;
    for (int i = 0; i < info.ItemsNumber; ++i) {
      PluginPanelItem& item = info.PanelItems[i];
      if ((item.Flags & PPIF_SELECTED) == 0) continue;
      if (!CopyOne(imap, item, folder, move, &copied)) break;
      item.Flags &= ~PPIF_SELECTED;
      unselected = true;
    }
    if (unselected) Startup.Control(panel->handle(), FCTL_SETSELECTION, &info);
    if (move) {
      if (copied) imap->Expunge();
      Startup.Control(panel->handle(), FCTL_UPDATEPANEL, nullptr);
    }
  } else {
    if (!on_dots) CopyOne(imap, info.PanelItems[info.CurrentItem], folder, move, &copied);
    if (move) {
      imap->Expunge();
      Startup.Control(panel->handle(), FCTL_UPDATEPANEL, nullptr);
    }
  }
  Startup.Control(panel->handle(), FCTL_REDRAWPANEL, nullptr);
}

}  // namespace corvane
