#include "plugin/panel/imap_download.h"

#include "platform/file_attributes.h"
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
const char* TransferError(IMAP* imap) {
  const char* text = imap->LastError();
  return text[0] != '\0' ? text : Msg(22);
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
  const char* data = download.resume ? imap->FetchRange(number, download.offset, size, title)
                                     : imap->FetchMessage(number, static_cast<int>(size), title);
  if (data == nullptr) return FailedMessage(imap, item);
  const bool partial = imap->Partial != 0;
  // A cut-off transfer leaves no session to ask; its resume checks again.
  if (!partial && uid != 0 && !MessageHasUid(imap, number, uid)) {
    ShowError(imap->ConnectionWorks() ? Msg(kFolderChangedMessage) : TransferError(imap));
    return kDownloadStop;
  }
  if (partial && ResumeDownload == 0) return FailedMessage(imap, item);
  // More than the listing announced: the file holds all that came, but what the
  // server holds is not what was listed, so a move leaves it there.
  const bool oversized = !partial && !download.resume && size > 0 && imap->DataLength > size;

  MessageFileWriter file;
  if (!(download.resume ? file.OpenForAppend(download.path) : file.Create(download.path))) {
    ShowError(Msg(230));
    return kDownloadStop;
  }
  char line[kResumeLineLength + 1];
  const long held = static_cast<long>(imap->PartialSize) + (download.resume ? download.offset : 0);
  if (download.resume) {
    // The text first, then the line that vouches for it: a failed append leaves the
    // file as it was.
    file.Write(imap->Data.data(), static_cast<size_t>(imap->DataLength));
    FormatResumeLine(line, sizeof(line), partial ? uid : 0, partial ? held : 0);
    file.WriteAt(0, line, kResumeLineLength);
  } else {
    if (partial) {
      FormatResumeLine(line, sizeof(line), uid, held);
      file.Write(line, kResumeLineLength);
    }
    file.Write(imap->Data.data(), static_cast<size_t>(imap->DataLength));
  }
  if (!file.Finish()) {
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
