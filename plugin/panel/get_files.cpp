/*
 * Copies or moves the selected messages into files. After the session is checked or reopened, the
 * user is asked for the destination. Then each item gets a file name, an existing file is settled,
 * and the item is handed to the POP3 or IMAP4 download. An IMAP4 move only flags each copied
 * message, and the flagged ones are expunged once at the end. Failed flushes of earlier copies are
 * reported last.
 */
#include "plugin/panel/get_files.h"

#include "plugin/panel/ask_destination.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/download_name.h"
#include "plugin/panel/imap_download.h"
#include "plugin/panel/session_reopen.h"
#include "plugin/panel/overwrite_question.h"
#include "plugin/panel/part_files.h"
#include "plugin/panel/readable_view.h"
#include "plugin/panel/pop3_download.h"
#include "plugin/panel/resume_line.h"
#include "plugin/panel/unflushed_copies.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// What the user chose for the rest of one GetFiles call.
struct OverwriteChoice {
  // Once one of these is set, later existing files are not asked about: overwrite_all skips the
  // check, and skip_all skips the file.
  bool overwrite_all = false;
  bool skip_all = false;
};

enum class Step { kDownload, kSkip, kResume, kStop };

bool SessionUsable(Corvane* panel) {
  if (panel->IsPop3Mailbox()) return panel->Pop3 && panel->Pop3->LoggedIn;
  return panel->IsImapMailbox() && panel->Imap && panel->Imap->Connected && panel->Level >= 2;
}

// Decides about an existing file: download over it, skip it, resume it, or stop with
// *result.
Step AskAboutExistingFile(bool pop3, int count, const PluginPanelItem& item, const char* path,
                          OverwriteChoice* choice, long* offset, int* result) {
  // With POP3 or several items, the choice is overwrite or skip, each with an "all" form. Any
  // other answer, a cancel among them, stops with -1.
  if (pop3 || count > 1) {
    switch (AskOverwrite(pop3 ? path : item.FindData.cFileName, path)) {
      case OverwriteAnswer::kOverwriteAll:
        choice->overwrite_all = true;
        return Step::kDownload;
      case OverwriteAnswer::kSkip:
        return Step::kSkip;
      case OverwriteAnswer::kSkipAll:
        choice->skip_all = true;
        return Step::kSkip;
      case OverwriteAnswer::kOverwrite:
        return Step::kDownload;
      default:
        *result = -1;
        return Step::kStop;
    }
  }
  // A single IMAP4 item may instead be resumed from its partial file, which is checked against the
  // uid in column 3 ("0" when the item has none).
  OverwriteAnswer answer = AskOverwriteOrResume(item.FindData.cFileName, path);
  if (answer == OverwriteAnswer::kOverwrite) return Step::kDownload;
  if (answer != OverwriteAnswer::kResume) {
    *result = -1;
    return Step::kStop;
  }
  const char* uid = item.CustomColumnNumber > 3 && item.CustomColumnData != nullptr ? item.CustomColumnData[3] : "0";
  switch (CheckResumeFile(path, LeadingNumber(uid != nullptr ? uid : "0"), offset)) {
    case ResumeCheck::kResumable:
      return Step::kResume;
    // A file that cannot be opened stops with 0, a failure. Any other mismatch stops with -1.
    case ResumeCheck::kCannotOpen:
      ShowError(Msg(230));
      *result = 0;
      return Step::kStop;
    default:
      ShowError(Msg(184));
      *result = -1;
      return Step::kStop;
  }
}

}  // namespace

int GetFilesOf(Corvane* panel, PluginPanelItem* items, int count, int move, char* destination, int op_mode) {
  if (panel->Parts) return GetPartFiles(panel, items, count, destination, op_mode);
  if (move) panel->ClearCache();
  // Nothing is done, and 0 is returned, unless the session exists or can be reopened and fits the
  // mailbox type.
  if (panel->Level == 0 || !ReopenLostSession(panel) || !SessionUsable(panel)) return 0;
  const bool pop3 = panel->IsPop3Mailbox();
  const bool silent = (op_mode & OPM_SILENT) != 0;

  char chosen[kDestinationSize];
  bool auto_number = false;
  // A silent call takes the host's destination as it is. Otherwise the chosen path is copied back
  // into the host's buffer.
  if (silent) {
    CopyText(chosen, destination);
  } else {
    if (AskDestination(move != 0, destination, chosen, &auto_number) != 0) return 0;
    CopyText(destination, CORVANE_DEST_PATH_SIZE, chosen);
  }
  DownloadDestination target;
  ResolveDestination(chosen, auto_number, &target);

  OverwriteChoice choice;
  bool marked = false;
  bool some_failed = false;
  int result = 1;
  // The loop ends as soon as a download gives anything but 1, or a stop sets result. A skip leaves
  // result at 1 and goes on.
  for (int i = 0; i < count && result == 1; ++i) {
    const PluginPanelItem& item = items[i];
    char path[kDownloadPathSize];
    DownloadFileName(target, pop3, item, path, sizeof(path));
    Step step = Step::kDownload;
    long offset = 0;
    if (!silent && !choice.overwrite_all && PathExists(path)) {
      step = choice.skip_all ? Step::kSkip : AskAboutExistingFile(pop3, count, item, path, &choice, &offset, &result);
    }
    if (step == Step::kSkip || step == Step::kStop) continue;
    if (pop3) {
      result = DownloadPop3Message(panel->Pop3.get(), item, path, move != 0, op_mode);
      if (result == 1 && (op_mode & OPM_VIEW) != 0) MakeReadableView(path);
    } else {
      ImapDownload download{path, step == Step::kResume, offset, move != 0, op_mode};
      result = DownloadImapMessage(panel->Imap.get(), item, download, &marked);
      if (result == kDownloadDone && (op_mode & OPM_VIEW) != 0) MakeReadableView(path);
      // A message that failed while the connection still works counts as 1 here, so the next item
      // is tried. The final result then becomes 0.
      if (result == kDownloadFailedGoOn) {
        some_failed = true;
        result = 1;
      }
    }
  }
  if (result == 1 && some_failed) result = 0;
  // Messages flagged before a failure go as well: their files are safe. A connection
  // that broke has been reported already; the flags stay for the next expunge.
  if (!pop3 && move && marked && panel->Imap->ConnectionWorks() && panel->Imap->Expunge() != 0) {
    ShowError(panel->Imap->LastError());
  }
  // Flushes of earlier copies that failed meanwhile; this call's own are told by a
  // later call, or when the panel closes.
  TellUnflushedCopies();
  return result;
}

}  // namespace corvane
