#include "plugin/panel/quick_view.h"

#include <string>

#include "platform/temp_file.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/panel/readable_view.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

// Quick-view files start so; those of a program that was killed are removed at start.
constexpr char kQuickViewPrefix[] = "cvl";

long CurrentMessageNumber(Corvane* panel) {
  PanelInfo info{};
  if (!Startup.Control(panel->handle(), FCTL_GETPANELINFO, &info)) return 0;
  if (info.ItemsNumber <= 0 || info.PanelItems == nullptr || info.CurrentItem < 0 ||
      info.CurrentItem >= info.ItemsNumber) {
    return 0;
  }
  return MessageNumberOf(info.PanelItems[info.CurrentItem].FindData.cFileName);
}

// Fetches the beginning of message n: false when there is nothing to show (the reason
// shown when there is one).
bool FetchBeginning(Corvane* panel, int n, std::string* message) {
  if (panel->IsPop3Mailbox() && panel->Pop3 && panel->Pop3->LoggedIn) {
    MailClient& pop3 = *panel->Pop3;
    if (!pop3.Top(n, QuickViewLines)) {
      ShowError(pop3.LastError());
      return false;
    }
    *message = MessageTextBytes(pop3.MessageText(), pop3.MessageLength());
    return true;
  }
  if (panel->IsImapMailbox() && panel->Level >= 2 && panel->Imap && panel->Imap->Connected) {
    IMAP& imap = *panel->Imap;
    if (imap.FetchPreview(n, QuickViewBytes, nullptr) == nullptr) {
      ShowError(imap.LastError());
      return false;
    }
    message->assign(imap.Data.data(), static_cast<size_t>(imap.DataLength));
    return true;
  }
  return false;
}

}  // namespace

void RemoveStaleQuickViewFiles() { platform::RemoveStaleTempFiles(kQuickViewPrefix); }

void QuickView(Corvane* panel, bool edit) {
  if (panel->Level < 1) return;
  const long n = CurrentMessageNumber(panel);
  if (n == 0) return;
  // Written through the descriptor it was created with: the name is never opened again.
  platform::TempFile temporary(kQuickViewPrefix);
  MessageFileWriter file;
  if (temporary.path() == nullptr || !file.Adopt(temporary.Duplicate())) {
    ShowError(Msg(230));
    return;
  }
  std::string message;
  if (!FetchBeginning(panel, static_cast<int>(n), &message)) return;
  // The editor gets the message as it is; the viewer reads it.
  const std::string shown = edit ? message : ReadableView(message);
  file.Write(shown.data(), shown.size());
  if (!file.Finish(false)) {
    ShowError(Msg(230));
    return;
  }
  if (edit) {
    Startup.Editor(temporary.path(), nullptr, 0, 0, -1, -1, 0, 0, 0);
  } else {
    Startup.Viewer(temporary.path(), nullptr, 0, 0, -1, -1, 0);
  }
}

}  // namespace corvane
