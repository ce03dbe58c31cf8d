#include "plugin/panel/imap_download.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_attributes.h"
#include "plugin/panel/download_flush.h"
#include "plugin/panel/message_file_time.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/panel/message_identity.h"
#include "plugin/panel/resume_line.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "The folder changed on the server": the listing no longer matches it.
constexpr int kFolderChangedMessage = 267;
// "Message %s is kept on the server: %s"
constexpr int kKeptMessage = 292;
// "The server sent more bytes than it announced."
constexpr int kLargerMessage = 293;

const char* UidText(const PluginPanelItem& item) {
  if (item.CustomColumnData == nullptr || item.CustomColumnNumber <= 3 || item.CustomColumnData[3] == nullptr) {
    return "0";
  }
  return item.CustomColumnData[3];
}

// The reason of an interrupted transfer; the session may not have put it into words.
ErrorCopy TransferError(IMAP* imap) {
  ErrorCopy text = imap->LastError();
  if (text.text[0] == '\0') CopyText(text.text, Msg(22));
  return text;
}

// Tells, once, that the message stays on the server, naming it, and why.
void ShowKept(const PluginPanelItem& item, const char* reason) {
  char text[kImapErrorSize + 300];
  FormatMsg(text, sizeof(text), kKeptMessage, "Message %s is kept on the server: %s", item.FindData.cFileName,
            reason);
  ShowError(text);
}

// After a message could not be had whole, told once: with the connection still working
// the copy goes on with the next message; without it nothing more can be fetched.
int FailedMessage(IMAP* imap, const PluginPanelItem& item) {
  ShowKept(item, TransferError(imap));
  return imap->ConnectionWorks() ? kDownloadFailedGoOn : kDownloadStop;
}

// Writes `line`, then the bytes of the file `from`, into the file `to`, flushed to disk.
bool WriteBehindLine(const char* from, const char* line, const char* to) {
  FILE* source = std::fopen(from, "rb");
  if (source == nullptr) return false;
  MessageFileWriter file;
  if (!file.Create(to)) {
    std::fclose(source);
    return false;
  }
  file.Write(line, kResumeLineLength);
  std::vector<char> piece(1 << 16);
  size_t got = 0;
  while ((got = std::fread(piece.data(), 1, piece.size(), source)) > 0) file.Write(piece.data(), got);
  const bool read_all = std::ferror(source) == 0;
  std::fclose(source);
  if (!read_all) file.Abandon();
  return read_all && file.Finish();
}

}  // namespace

int DownloadImapMessage(IMAP* imap, const PluginPanelItem& item, const ImapDownload& download, bool* marked) {
  const int number = static_cast<int>(MessageNumberOf(item.FindData.cFileName));
  const long size = static_cast<long>(item.FindData.nFileSizeLow);
  const long uid = LeadingNumber(UidText(item));
  const char* title = item.FindData.cFileName;

  // The number must still name the listed message before its text is fetched, and
  // after it, so that the file holds that message and a move deletes nothing else.
  if (uid != 0 && !MessageHasUid(imap, number, uid)) {
    ShowError(imap->ConnectionWorks() ? Msg(kFolderChangedMessage) : TransferError(imap));
    return kDownloadStop;
  }
  // The text goes from the socket to the disk in pieces. A new message is written to a
  // file beside its own, which takes the name only once complete; a failed transfer
  // leaves whatever had that name as it was.
  // A device or a pipe under the name is written to as it is.
  const bool beside = !download.resume && !IsSpecialFile(download.path);
  const std::string temporary = std::string(download.path) + kArrivingFileSuffix;
  MessageFileWriter file;
  if (!(download.resume ? file.OpenForAppend(download.path)
                        : file.Create(beside ? temporary.c_str() : download.path))) {
    ShowError(Msg(230));
    return kDownloadStop;
  }
  if (beside) ChooseDownloadFlush(&file, download.path, download.move, (download.op_mode & OPM_VIEW) != 0);
  const IMAP::FetchSink to_file = [&file](const char* bytes, size_t count) {
    file.Write(bytes, count);
    return !file.failed();
  };
  int64_t delivered = 0;
  const bool fetched = download.resume ? imap->StreamRange(number, download.offset, size, title, to_file, &delivered)
                                       : imap->StreamMessage(number, static_cast<int>(size), title, to_file, &delivered);
  // Whatever the outcome, nothing of a failed transfer counts as message text.
  auto abandon = [&]() {
    file.Abandon();
    if (beside) std::remove(temporary.c_str());
  };
  if (file.failed()) {
    abandon();
    ShowError(Msg(230));
    return kDownloadStop;
  }
  if (!fetched) {
    abandon();
    return FailedMessage(imap, item);
  }
  const bool partial = imap->Partial != 0;
  // A cut-off transfer leaves no session to ask; its resume checks again.
  if (!partial && uid != 0 && !MessageHasUid(imap, number, uid)) {
    abandon();
    ShowError(imap->ConnectionWorks() ? Msg(kFolderChangedMessage) : TransferError(imap));
    return kDownloadStop;
  }
  if (partial && ResumeDownload == 0) {
    abandon();
    return FailedMessage(imap, item);
  }
  // More than the listing announced: the file holds all that came, but what the
  // server holds is not what was listed, so a move leaves it there.
  const bool oversized = !partial && !download.resume && size > 0 && delivered > size;

  char line[kResumeLineLength + 1];
  const long held = static_cast<long>(imap->PartialSize) + (download.resume ? download.offset : 0);
  bool written = false;
  if (download.resume) {
    // The text first, then the line that vouches for it: a failed append leaves the
    // file as it was.
    FormatResumeLine(line, sizeof(line), partial ? uid : 0, partial ? held : 0);
    file.WriteAt(0, line, kResumeLineLength);
    written = file.Finish();
  } else if (!beside) {
    written = file.Finish();
  } else if (!partial) {
    written = file.Finish() && std::rename(temporary.c_str(), download.path) == 0;
  } else {
    // The resume line must come first: the part is copied behind it.
    FormatResumeLine(line, sizeof(line), uid, held);
    written = file.Finish(false) && WriteBehindLine(temporary.c_str(), line, download.path);
  }
  if (beside) std::remove(temporary.c_str());
  if (!written) {
    ShowError(Msg(230));
    return kDownloadStop;
  }

  if (partial) {
    // Kept hidden for a later resume.
    platform::SetFileAttributes(download.path, platform::kAttributeHidden);
    return FailedMessage(imap, item);
  }
  platform::SetFileAttributes(download.path, platform::kAttributeNormal);
  SetMessageFileTime(download.path, item.FindData.ftLastWriteTime);
  if (oversized) {
    ShowKept(item, Msg(kLargerMessage));
    return kDownloadFailedGoOn;
  }

  if (download.move && (download.op_mode & OPM_SILENT) == 0) {
    // The file's name must be as safe on disk as its text before the server lets go.
    if (!MessageFileWriter::SyncFolderOf(download.path)) {
      ShowError(Msg(230));
      return kDownloadStop;
    }
    char uid_text[24];
    FormatText(uid_text, sizeof(uid_text), "%ld", uid);
    if (imap->UidStore(uid_text) != 0) {
      ShowError(imap->LastError());
      return kDownloadStop;
    }
    *marked = true;
  }
  return kDownloadDone;
}

}  // namespace corvane
