#include "plugin/panel/pop3_download.h"

#include "plugin/panel/message_file_name.h"
#include "plugin/panel/message_file_time.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/shell/host_ui.h"

namespace corvane {

int DownloadPop3Message(MailClient* pop3, const PluginPanelItem& item, const char* path, bool move, int op_mode) {
  const int number = static_cast<int>(MessageNumberOf(item.FindData.cFileName));
  const bool silent = (op_mode & OPM_SILENT) != 0;
  if (!pop3->Retrieve(number, silent ? kRetrieveSilent : 0)) {
    ShowError(pop3->LastError());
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
