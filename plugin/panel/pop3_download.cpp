#include "plugin/panel/pop3_download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "plugin/panel/download_flush.h"
#include "plugin/panel/message_file_time.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/shell/message_format.h"

namespace corvane {

namespace {

// A file whose message did not arrive whole, or could not be written: it goes, so no
// part of a message is ever taken for the message. Only a plain file goes: a device or
// a pipe named as the destination holds no part of anything.
void DiscardMessageFile(MessageFileWriter* file, const char* path) {
  (void)file->Finish(false);  // closes it; what it says does not matter any more
  struct stat info {};
  if (lstat(path, &info) == 0 && S_ISREG(info.st_mode)) unlink(path);
}

}  // namespace

int DownloadPop3Message(MailClient* pop3, const PluginPanelItem& item, const char* path, bool move, int op_mode) {
  const int number = static_cast<int>(MessageNumberOf(item.FindData.cFileName));
  const bool silent = (op_mode & OPM_SILENT) != 0;
  // Written beside its name, which it takes once complete: a failed transfer leaves
  // whatever had that name as it was.
  const bool beside = !IsSpecialFile(path);
  const std::string arriving = std::string(path) + kArrivingFileSuffix;
  const char* written = beside ? arriving.c_str() : path;
  MessageFileWriter file;
  if (!file.Create(written)) {
    ShowError(Msg(230));
    return 0;
  }
  if (beside) ChooseDownloadFlush(&file, path, move, (op_mode & OPM_VIEW) != 0);
  // The text goes to the file as it arrives; a message that does not arrive whole
  // leaves no file behind.
  size_t arrived = 0;
  const int retrieved = pop3->RetrieveInto(
      number, silent ? kRetrieveSilent : 0,
      [&file](const char* bytes, size_t length) {
        file.Write(bytes, length);
        return !file.failed();
      },
      &arrived);
  if (!retrieved) {
    DiscardMessageFile(&file, written);
    ShowError(pop3->LastError());
    return 0;
  }
  // The item's size is the one LIST announced. A reply that ended early looks like a
  // whole message; it is neither kept nor taken as a reason to delete.
  const size_t announced = item.FindData.nFileSizeLow;
  if (arrived < announced) {
    DiscardMessageFile(&file, written);
    char text[256];
    FormatMsg(text, sizeof(text), 303, "Message %d not saved, kept on the server: %d of %d bytes arrived.", number,
              static_cast<int>(arrived > INT_MAX ? INT_MAX : arrived),
              static_cast<int>(announced > INT_MAX ? INT_MAX : announced));
    ShowError(text);
    return 0;
  }
  if (!file.Finish() || (beside && std::rename(arriving.c_str(), path) != 0)) {
    // A full disk or a failed close: the message stays on the server.
    DiscardMessageFile(&file, written);
    ShowError(Msg(230));
    return 0;
  }
  SetMessageFileTime(path, item.FindData.ftLastWriteTime);
  // The file's name must be as safe on disk as its text before the server lets go.
  if (move && !MessageFileWriter::SyncFolderOf(path)) {
    ShowError(Msg(230));
    return 0;
  }
  if (move && !pop3->Delete(number)) {
    if (!silent) ShowError(pop3->LastError());
    return 0;
  }
  return 1;
}

}  // namespace corvane
