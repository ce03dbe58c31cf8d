#include "plugin/panel/store_messages.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/compose/put_files.h"
#include "plugin/mime/message_file.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/session_reopen.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

// The bytes of a file's start that tell whether it is a message.
constexpr size_t kHeadBytes = 65536;

constexpr int kStoreTitle = 411;     // "Copy into the folder"
constexpr int kStoreQuestion = 412;  // "Some of the files are mail messages."
constexpr int kStoreQuestion2 = 413; // "Store them in this folder, or send them?"
constexpr int kStoreButton = 414;    // "Store"
constexpr int kSendButton = 415;     // "Send"
constexpr int kStoring = 416;        // "Storing the message in the folder..."
constexpr int kUnreadableFile = 417; // "A message file could not be read; nothing more was stored."

bool IsFile(const PluginPanelItem& item) { return (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0; }

bool ReadFile(const char* path, size_t limit, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  if (limit == 0) {
    std::ostringstream all;
    all << in.rdbuf();
    *bytes = all.str();
    return !in.bad();
  }
  bytes->assign(limit, '\0');
  in.read(bytes->data(), static_cast<std::streamsize>(limit));
  bytes->resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

bool IsMessageFile(const PluginPanelItem& item) {
  std::string head;
  return IsFile(item) && ReadFile(item.FindData.cFileName, kHeadBytes, &head) && LooksLikeMessage(head);
}

enum class Choice { kStore, kSend, kCancel };

Choice AskStoreOrSend() {
  if (Startup.Message == nullptr) return Choice::kSend;
  const char* lines[] = {Msg(kStoreTitle), Msg(kStoreQuestion), Msg(kStoreQuestion2),
                         Msg(kStoreButton), Msg(kSendButton), Msg(12)};
  switch (Startup.Message(Startup.ModuleNumber, 0, "Contents", lines, 6, 3)) {
    case 0:
      return Choice::kStore;
    case 1:
      return Choice::kSend;
    default:
      return Choice::kCancel;
  }
}

// APPENDs one message file: false when it failed (the reason shown).
bool StoreFile(Corvane* panel, PluginPanelItem* item) {
  std::string message;
  if (!ReadFile(item->FindData.cFileName, 0, &message)) {
    ShowError(Msg(kUnreadableFile));
    return false;
  }
  IMAP& imap = *panel->Imap;
  int result;
  {
    ShortMessage window(kStoring);
    result = imap.Append(panel->SelectedFolder, ImapDateTime(message).c_str(), message.data(), message.size());
  }
  if (result != kImapOk) {
    ShowError(imap.LastError());
    return false;
  }
  item->Flags &= ~static_cast<uint32_t>(PPIF_SELECTED);
  return true;
}

}  // namespace

int PutOrStoreFiles(Corvane* panel, PluginPanelItem* items, int count) {
  const bool in_folder = panel->IsImapMailbox() && panel->Level >= 2 && !panel->Parts && panel->Imap;
  if (!in_folder) return PutFilesOf(panel->ForSending(), panel->Level == 0, items, count);
  std::vector<bool> message(static_cast<size_t>(count), false);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    message[static_cast<size_t>(i)] = IsMessageFile(items[i]);
    any = any || message[static_cast<size_t>(i)];
  }
  if (!any) return PutFilesOf(panel->ForSending(), panel->Level == 0, items, count);
  switch (AskStoreOrSend()) {
    case Choice::kSend:
      return PutFilesOf(panel->ForSending(), panel->Level == 0, items, count);
    case Choice::kCancel:
      return -1;
    case Choice::kStore:
      break;
  }

  panel->ClearCache();
  if (!ReopenLostSession(panel)) return 0;
  for (int i = 0; i < count; ++i) {
    if (message[static_cast<size_t>(i)] && !StoreFile(panel, &items[i])) return 0;
  }
  // The files that are not messages go out as mail, as they always did.
  std::vector<PluginPanelItem> others;
  std::vector<int> where;
  for (int i = 0; i < count; ++i) {
    if (!message[static_cast<size_t>(i)] && IsFile(items[i])) {
      others.push_back(items[i]);
      where.push_back(i);
    }
  }
  if (others.empty()) return 1;
  const int sent = PutFilesOf(panel->ForSending(), false, others.data(), static_cast<int>(others.size()));
  for (size_t k = 0; k < others.size(); ++k) items[where[k]].Flags = others[k].Flags;
  return sent;
}

}  // namespace corvane
