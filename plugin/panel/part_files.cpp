/*
 * Writes chosen parts of a message opened as a folder to files, or in readable form when the host
 * views them. GetPartFiles settles the destination, checks that an IMAP4 message number still
 * names the same message, and then handles each item in turn: it finds the PartEntry, builds the
 * path, asks about overwriting, gets the bytes through PartBytes, converts them with Viewed when
 * viewing, and writes them through MessageFileWriter. A message held whole in memory needs no
 * connection; otherwise each part is fetched alone from the IMAP4 session by its section.
 */
#include "plugin/panel/part_files.h"

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "plugin/mime/readable_message.h"
#include "plugin/mime/transfer_decoding.h"
#include "plugin/panel/ask_destination.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/download_name.h"
#include "plugin/panel/message_file_time.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/panel/message_folder.h"
#include "plugin/panel/message_identity.h"
#include "plugin/panel/overwrite_question.h"
#include "plugin/panel/readable_view.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "The folder changed on the server": the listing no longer matches it.
constexpr int kFolderChangedMessage = 267;

// A part as it was sent (POP3 from the message kept in memory, IMAP4 fetched alone).
bool PartBytes(Corvane* panel, const PartEntry& entry, std::string* bytes) {
  MessageFolder& folder = *panel->Parts;
  // An attached message gives its own bytes, and any other part its decoded content.
  if (folder.whole) {
    *bytes = entry.role == PartRole::kMessage ? folder.whole->MessageBytes(*entry.part)
                                              : folder.whole->Content(*entry.part);
    return true;
  }
  if (!panel->Imap || !panel->Imap->ConnectionWorks()) {
    ShowError(panel->Imap ? panel->Imap->LastError() : Msg(22));
    return false;
  }
  IMAP& imap = *panel->Imap;
  const long long size = entry.part->size;
  // The expected size is passed only when it lies between 1 and INT32_MAX - 1; a size of 0 or one
  // of several gigabytes passes 0.
  const char* data = imap.FetchSection(folder.number, entry.part->section.c_str(),
                                       size > 0 && size < INT32_MAX ? static_cast<int>(size) : 0, folder.name.c_str());
  if (data == nullptr) {
    ShowError(imap.LastError());
    return false;
  }
  std::string_view sent(data, static_cast<size_t>(imap.DataLength));
  *bytes = entry.role == PartRole::kMessage ? std::string(sent) : DecodeTransfer(sent, entry.part->encoding);
  return true;
}

// What F3 shows of a part: text and HTML read as text in the console code page, an
// attached message as a message is viewed, anything else as it is.
std::string Viewed(const PartEntry& entry, std::string bytes) {
  if (entry.role == PartRole::kMessage) return ReadableView(bytes);
  // rfind at position 0 is a prefix test, so only types beginning with "text/" are converted.
  if (entry.part->type.rfind("text/", 0) == 0) return platform::Utf8ToConsole(ReadablePart(bytes, *entry.part));
  return bytes;
}

}  // namespace

int GetPartFiles(Corvane* panel, PluginPanelItem* items, int count, char* destination, int op_mode) {
  MessageFolder& folder = *panel->Parts;
  const bool silent = (op_mode & OPM_SILENT) != 0;
  const bool view = (op_mode & OPM_VIEW) != 0;
  char chosen[kDestinationSize];
  bool auto_number = false;
  // Silent mode takes the destination as given; otherwise the user's choice is also written back
  // into the host's buffer, bounded by CORVANE_DEST_PATH_SIZE.
  if (silent) {
    CopyText(chosen, destination);
  } else {
    if (AskDestination(false, destination, chosen, &auto_number) != 0) return -1;
    CopyText(destination, CORVANE_DEST_PATH_SIZE, chosen);
  }
  DownloadDestination target;
  ResolveDestination(chosen, false, &target);

  // The number must still name the message before anything of it is fetched.
  if (!folder.whole && folder.uid != 0 && panel->Imap && !MessageHasUid(panel->Imap.get(), folder.number, folder.uid)) {
    ShowError(panel->Imap->ConnectionWorks() ? Msg(kFolderChangedMessage) : panel->Imap->LastError());
    return 0;
  }

  bool overwrite_all = false;
  bool skip_all = false;
  for (int i = 0; i < count; ++i) {
    std::vector<PartEntry> entries;
    const PartEntry* entry = folder.Find(items[i].FindData.cFileName, &entries);
    if (entry == nullptr) continue;
    std::string path = target.Path;
    // The part's name is appended when the target is a folder or several items go out. Example:
    // two parts to "/tmp/out" give "/tmp/out/a.txt", and an attached message "msg" gives
    // "msg.eml".
    if (target.IsFolder || count > 1) {
      if (!path.empty() && path.back() != '/') path += '/';
      path += entry->role == PartRole::kMessage ? entry->name + ".eml" : entry->name;
    }
    // No question is asked in silent mode or after Overwrite all; after Skip all, existing files
    // are skipped without asking.
    if (!silent && !overwrite_all && PathExists(path.c_str())) {
      if (skip_all) continue;
      OverwriteAnswer answer = AskOverwrite(items[i].FindData.cFileName, path.c_str());
      if (answer == OverwriteAnswer::kCancel) return -1;
      if (answer == OverwriteAnswer::kSkip) continue;
      if (answer == OverwriteAnswer::kSkipAll) {
        skip_all = true;
        continue;
      }
      if (answer == OverwriteAnswer::kOverwriteAll) overwrite_all = true;
    }
    std::string bytes;
    // A failed fetch stops the whole copy with 0; files already written stay.
    if (!PartBytes(panel, *entry, &bytes)) return 0;
    if (view) bytes = Viewed(*entry, std::move(bytes));
    MessageFileWriter file;
    if (!file.Create(path.c_str())) {
      ShowError(Msg(230));
      return 0;
    }
    file.Write(bytes.data(), bytes.size());
    if (!file.Finish(!view)) {
      ShowError(Msg(230));
      return 0;
    }
    SetMessageFileTime(path.c_str(), folder.time);
    // The written item is deselected, so items skipped or not found stay selected.
    items[i].Flags &= ~static_cast<unsigned>(PPIF_SELECTED);
  }
  // 1 also covers items that were skipped or matched no part.
  return 1;
}

}  // namespace corvane
