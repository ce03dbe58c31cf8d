/*
 * Opens a message as a folder of its MIME parts and serves the host's listing and directory calls
 * inside it. OpenMessageFolder checks the panel level and the protocol, reads the item under the
 * cursor and fetches either the whole POP3 message or the IMAP BODYSTRUCTURE into a MessageFolder
 * held in panel->Parts. ListMessageParts lists the entries of Body(), and SetPartsDirectory and
 * EnterAttachedMessage push or pop names in folder.inner. Body walks those names down from the top
 * each time it is asked.
 */
#include "plugin/panel/message_folder.h"

#include <cstring>

#include "platform/code_page.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/imap_body_structure.h"
#include "plugin/panel/session_reopen.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/panel/message_file_writer.h"
#include "plugin/panel/message_identity.h"
#include "plugin/panel/panel_items.h"
#include "plugin/panel/panel_refresh.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "The folder changed on the server": the listing no longer matches it.
constexpr int kFolderChangedMessage = 267;

long UidOf(const PluginPanelItem& item) {
  // The UID is custom column 3 of an IMAP item; a missing column gives 0, and FetchStructure then
  // skips the identity check.
  if (item.CustomColumnData == nullptr || item.CustomColumnNumber <= 3 || item.CustomColumnData[3] == nullptr) {
    return 0;
  }
  return LeadingNumber(item.CustomColumnData[3]);
}

bool CurrentItem(Corvane* panel, PluginPanelItem* item) {
  PanelInfo info{};
  // The item is copied by value; false when the host gives no panel info or the cursor index lies
  // outside the items.
  if (!Startup.Control(panel->handle(), FCTL_GETPANELINFO, &info)) return false;
  if (info.ItemsNumber <= 0 || info.PanelItems == nullptr || info.CurrentItem < 0 ||
      info.CurrentItem >= info.ItemsNumber) {
    return false;
  }
  *item = info.PanelItems[info.CurrentItem];
  return true;
}

bool FetchWholePop3(Corvane* panel, MessageFolder* folder) {
  MailClient& pop3 = *panel->Pop3;
  if (!pop3.Retrieve(folder->number, 0)) {
    ShowError(pop3.LastError());
    return false;
  }
  // The reply is unstuffed into CR LF lines and parsed once; the folder keeps it, so parts are
  // listed and copied without another fetch.
  folder->whole = std::make_unique<ParsedMessage>(MessageTextBytes(pop3.MessageText(), pop3.MessageLength()));
  return true;
}

bool FetchStructure(Corvane* panel, MessageFolder* folder) {
  IMAP& imap = *panel->Imap;
  // A UID that no longer matches means the numbers have shifted; a working connection reports a
  // changed folder, a lost one its own error.
  if (folder->uid != 0 && !MessageHasUid(&imap, folder->number, folder->uid)) {
    ShowError(imap.ConnectionWorks() ? Msg(kFolderChangedMessage) : imap.LastError());
    return false;
  }
  const std::string failure = ReadBodyStructure(&imap, folder->number, &folder->structure);
  if (!failure.empty()) {
    ShowError(failure.c_str());
    return false;
  }
  return true;
}

void SetDirectoryName(MessageFolder* folder) {
  // The host sees the innermost entered message's name, or the message's own name at the top.
  folder->directory = folder->inner.empty() ? folder->name : ConsoleName(folder->inner.back());
}

}  // namespace

// Starts at the parsed body (POP3) or the BODYSTRUCTURE (IMAP) and, for each name in inner, steps
// into the first child of the message part of that name. A name no longer found ends the walk at
// the deepest body reached. For inner = {"A", "B"}, "A" is looked up among the top entries, its
// child becomes the body, and "B" is looked up there.
const MimePart& MessageFolder::Body() const {
  const MimePart* body = whole ? &whole->Body() : &structure;
  for (const std::string& entered : inner) {
    bool found = false;
    for (const PartEntry& entry : PartFolder(*body)) {
      if (entry.role == PartRole::kMessage && entry.name == entered && !entry.part->children.empty()) {
        body = &entry.part->children[0];
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  return *body;
}

const PartEntry* MessageFolder::Find(const char* console_name, std::vector<PartEntry>* entries) const {
  *entries = Entries();
  for (const PartEntry& entry : *entries) {
    if (ConsoleName(entry.name) == console_name) return &entry;
  }
  return nullptr;
}

std::string ConsoleName(const std::string& utf8_name) {
  std::string console = platform::Utf8ToConsole(utf8_name);
  // cFileName needs room for its terminating zero, so the name is cut to one byte less than the
  // field.
  if (console.size() >= sizeof(PluginFindData::cFileName)) console.resize(sizeof(PluginFindData::cFileName) - 1);
  return console;
}

int OpenMessageFolder(Corvane* panel) {
  if (panel->Parts) return FALSE;
  // POP3 lists messages at level 1 once logged in; IMAP lists them inside a folder, at level 2 or
  // deeper.
  const bool pop3 = panel->IsPop3Mailbox() && panel->Level >= 1 && panel->Pop3 && panel->Pop3->LoggedIn;
  const bool imap = panel->IsImapMailbox() && panel->Level >= 2 && panel->Imap;
  if (!pop3 && !imap) return FALSE;
  PluginPanelItem item{};
  if (!CurrentItem(panel, &item) || (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FALSE;
  const long number = MessageNumberOf(item.FindData.cFileName);
  if (number <= 0) return FALSE;
  if (imap && !ReopenLostSession(panel)) return TRUE;

  auto folder = std::make_unique<MessageFolder>();
  folder->name = item.FindData.cFileName;
  folder->number = static_cast<int>(number);
  folder->uid = imap ? UidOf(item) : 0;
  folder->time = item.FindData.ftLastWriteTime;
  if (!(pop3 ? FetchWholePop3(panel, folder.get()) : FetchStructure(panel, folder.get()))) return TRUE;
  SetDirectoryName(folder.get());
  // Setting Parts sends later listing and directory calls to the parts; RefreshPanel then re-reads
  // the panel.
  panel->Parts = std::move(folder);
  RefreshPanel(panel);
  return TRUE;
}

int EnterAttachedMessage(Corvane* panel) {
  PluginPanelItem item{};
  if (!CurrentItem(panel, &item) || (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FALSE;
  // ".." is a directory item too, but it means leaving, which SetPartsDirectory handles when the
  // host calls it.
  if (std::strcmp(item.FindData.cFileName, "..") == 0) return FALSE;
  if (!SetPartsDirectory(panel, item.FindData.cFileName)) return FALSE;
  RefreshPanel(panel);
  return TRUE;
}

int ListMessageParts(Corvane* panel, PluginPanelItem** items, int* count) {
  MessageFolder& folder = *panel->Parts;
  const std::vector<PartEntry> entries = folder.Entries();
  PluginPanelItem* list = NewItems(static_cast<int>(entries.size()));
  if (list == nullptr) return FALSE;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PartEntry& entry = entries[i];
    PluginFindData& data = list[i].FindData;
    const std::string name = ConsoleName(entry.name);
    CopyText(data.cFileName, name.c_str());
    data.ftLastWriteTime = folder.time;
    data.ftCreationTime = folder.time;
    data.ftLastAccessTime = folder.time;
    long long size = DecodedSizeEstimate(*entry.part);
    // Attached messages show as folders with the part's own size. Other parts show a decoded size,
    // estimated from the structure or, for POP3, the exact size of the decoded content, computed
    // once per section and kept in sizes.
    if (entry.role == PartRole::kMessage) {
      data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
      size = entry.part->size;
    } else {
      data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
      if (folder.whole) {
        auto known = folder.sizes.find(entry.part->section);
        if (known == folder.sizes.end()) {
          known = folder.sizes.emplace(entry.part->section,
                                       static_cast<long long>(folder.whole->Content(*entry.part).size())).first;
        }
        size = known->second;
      }
    }
    if (size < 0) size = 0;
    // A negative estimate shows as 0; the 64-bit size is split into two words, so 5368709120 gives
    // high 1 and low 1073741824.
    data.nFileSizeLow = static_cast<uint32_t>(static_cast<unsigned long long>(size) & 0xFFFFFFFFu);
    data.nFileSizeHigh = static_cast<uint32_t>(static_cast<unsigned long long>(size) >> 32);
  }
  *items = list;
  *count = static_cast<int>(entries.size());
  return TRUE;
}

int SetPartsDirectory(Corvane* panel, const char* directory) {
  MessageFolder& folder = *panel->Parts;
  if (std::strcmp(directory, "..") == 0) {
    // With no attached message entered, ".." drops Parts and returns to the message listing.
    if (folder.inner.empty()) {
      panel->Parts.reset();
      return TRUE;
    }
    folder.inner.pop_back();
    SetDirectoryName(&folder);
    return TRUE;
  }
  std::vector<PartEntry> entries;
  const PartEntry* entry = folder.Find(directory, &entries);
  // Only an attached message can be entered, and no more than kMimeMaxDepth names deep.
  if (entry == nullptr || entry->role != PartRole::kMessage) return FALSE;
  if (static_cast<int>(folder.inner.size()) >= kMimeMaxDepth) return FALSE;
  folder.inner.push_back(entry->name);
  SetDirectoryName(&folder);
  return TRUE;
}

}  // namespace corvane
