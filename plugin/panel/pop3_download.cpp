#include "plugin/panel/pop3_download.h"

#include <climits>

#include "plugin/panel/message_file_time.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/shell/message_format.h"

namespace corvane {

int DownloadPop3Message(MailClient* pop3, const PluginPanelItem& item, const char* path, bool move, int op_mode) {
  const int number = static_cast<int>(MessageNumberOf(item.FindData.cFileName));
  const bool silent = (op_mode & OPM_SILENT) != 0;
  if (!pop3->Retrieve(number, silent ? kRetrieveSilent : 0)) {
    ShowError(pop3->LastError());
    return 0;
  }
  // The item's size is the one LIST announced. A reply that ended early looks like a
  // whole message; it is neither saved nor taken as a reason to delete.
  const size_t announced = item.FindData.nFileSizeLow;
  const size_t arrived = MessageTextSize(pop3->MessageText(), pop3->MessageLength());
  if (arrived < announced) {
    char text[256];
    FormatMsg(text, sizeof(text), 303, "Message %d not saved, kept on the server: %d of %d bytes arrived.", number,
              static_cast<int>(arrived), static_cast<int>(announced > INT_MAX ? INT_MAX : announced));
    ShowError(text);
    return 0;
  }
  MessageFileWriter file;
  if (!file.Create(path)) {
    ShowError(Msg(230));
    return 0;
  }
  WriteMessageText(&file, pop3->MessageText(), pop3->MessageLength());
  if (!file.Finish()) {
    // A full disk or a failed close: the message stays on the server.
    ShowError(Msg(230));
    return 0;
  }
  SetMessageFileTime(path, item.FindData.ftLastWriteTime);
  if (move && !pop3->Delete(number)) {
    if (!silent) ShowError(pop3->LastError());
    return 0;
  }
  return 1;
}

}  // namespace corvane
