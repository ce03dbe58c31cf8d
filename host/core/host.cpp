/*
 * Connects a plugin, loaded from a library or linked in, to the front end. Start fills the startup
 * record with static service functions and passes it to SetStartupInfo. Each service then reaches
 * the host through the static current_ pointer, which the constructor and Start set. Menu, Dialog,
 * Message, the screen, viewer and editor calls become front-end requests, while GetMsg, Control
 * and EditorControl reach the language texts, the panel and the editor buffer. Fatal errors the
 * plugin reports are printed at once, queued, and shown after the entry point returns.
 */
#include "host/core/host.h"

#include <cstdio>
#include <cstring>

#include "platform/char_tables.h"
#include "platform/code_page.h"

namespace host {

// The one target of every static service; cleared by the destructor only while it still points at
// that host.
Host* Host::current_ = nullptr;

Host::Host(FrontEnd& ui, HostOptions options) : ui_(ui), options_(std::move(options)) { current_ = this; }

Host::~Host() {
  // Runs while current_ still names this host, so services the plugin calls from ClosePlugin reach
  // live members.
  panel_.Close();
  if (current_ == this) current_ = nullptr;
}

bool Host::LoadPlugin(const std::string& library_path, std::string* error) {
  library_ = PluginLibrary::Load(library_path, error);
  if (!library_) return false;
  // The entry points are kept before the language file is read, so a missing language file returns
  // false with the plugin still set.
  entries_ = library_->entries();
  if (options_.module_name.empty()) options_.module_name = library_path;
  std::string language_error;
  if (!language_.Load(LanguageFileFor(library_path), &language_error)) {
    *error = language_error;
    return false;
  }
  return true;
}

void Host::Start() {
  current_ = this;
  // Zeroing first leaves every field not set below at zero and gives ModuleName its terminator,
  // since strncpy copies at most size - 1 bytes.
  startup_ = PluginStartupInfo{};
  startup_.StructSize = options_.struct_size;
  std::strncpy(startup_.ModuleName, options_.module_name.c_str(), sizeof(startup_.ModuleName) - 1);
  startup_.ModuleNumber = 0;
  // Points into options_, so it stays valid as long as the host.
  startup_.RootKey = options_.root_key.c_str();
  startup_.Menu = &Host::Menu;
  startup_.Dialog = &Host::Dialog;
  startup_.Message = &Host::Message;
  startup_.GetMsg = &Host::GetMsg;
  startup_.Control = &Host::Control;
  startup_.SaveScreen = &Host::SaveScreen;
  startup_.RestoreScreen = &Host::RestoreScreen;
  startup_.Viewer = &Host::Viewer;
  startup_.Editor = &Host::Editor;
  startup_.CharTable = &Host::CharTable;
  startup_.EditorControl = &Host::EditorControl;
  startup_.ShowFatalError = &Host::ShowFatalError;
  startup_.ConsoleCodePage = platform::ConsoleCodePage();
  // Called through entries_ without a check, so LoadPlugin or UsePlugin must come first.
  entries_.SetStartupInfo(&startup_);
}

void Host::OpenFromEditor() {
  ui_.PluginCallStarted(INVALID_HANDLE_VALUE);
  HANDLE handle = entries_.OpenPlugin(OPEN_EDITOR, 0);
  // The editor path never leaves a panel open; a plugin that gave one anyway is closed.
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr) entries_.ClosePlugin(handle);
  ui_.PluginCallEnded();
  // Errors queued during OpenPlugin are shown only after the call has ended.
  ShowPendingFatalErrors();
}

int Host::Configure(int item) {
  ui_.PluginCallStarted(INVALID_HANDLE_VALUE);
  int result = entries_.Configure(item);
  ui_.PluginCallEnded();
  ShowPendingFatalErrors();
  // Settings decide the panel's columns and titles.
  if (panel_.is_open()) panel_.RefreshDescription();
  return result;
}

PluginInfo Host::GetPluginInfo() {
  PluginInfo info{};
  info.StructSize = sizeof(info);
  entries_.GetPluginInfo(&info);
  return info;
}

void Host::ShowPendingFatalErrors() {
  // Taking the queue first means an error reported while a box is shown lands in a fresh queue
  // instead of the one being walked.
  auto errors = std::move(pending_fatal_errors_);
  pending_fatal_errors_.clear();
  for (const auto& [title, text] : errors) ui_.FatalError(title, text);
}

int Host::Menu(int, int x, int y, int max_height, uint32_t flags, const char* title, const char* bottom,
               const char* help, const int* break_keys, int* break_code, const FarMenuItem* items, int count) {
  MenuRequest request;
  request.x = x;
  request.y = y;
  request.max_height = max_height;
  request.flags = flags;
  request.title = title ? title : "";
  request.bottom = bottom ? bottom : "";
  request.help = help ? help : "";
  // break_keys is a list ended by 0: {K1, K2, 0} gives two keys, and break_code then receives 0, 1
  // or -1.
  for (const int* key = break_keys; key != nullptr && *key != 0; ++key) request.break_keys.push_back(*key);
  if (items != nullptr && count > 0) request.items.assign(items, items + count);
  MenuAnswer answer = current_->ui_.Menu(request);
  if (break_code != nullptr) *break_code = answer.break_index;
  return answer.item;
}

int Host::Dialog(int, int x1, int y1, int x2, int y2, const char* help, FarDialogItem* items, int count) {
  DialogRequest request;
  request.x1 = x1;
  request.y1 = y1;
  request.x2 = x2;
  request.y2 = y2;
  request.help = help ? help : "";
  // The plugin's own array is passed, so the front end's edits reach the plugin directly.
  request.items = items;
  request.count = count;
  return current_->ui_.Dialog(request);
}

int Host::Message(int, uint32_t flags, const char* help, const char* const* items, int count, int buttons) {
  MessageRequest request;
  request.flags = flags;
  request.help = help ? help : "";
  // A null text becomes an empty line, keeping titles and buttons at their positions.
  for (int i = 0; i < count && items != nullptr; ++i) request.texts.push_back(items[i] ? items[i] : "");
  request.buttons = buttons;
  return current_->ui_.Message(request);
}

// The pointer lives until the next Load replaces the texts; an unknown number gives "".
const char* Host::GetMsg(int, int number) { return current_->language_.Get(number); }

int Host::Control(HANDLE, int command, void* param) { return current_->panel_.Control(command, param); }

HANDLE Host::SaveScreen(int, int, int, int) { return current_->ui_.SaveScreen(); }

void Host::RestoreScreen(HANDLE screen) { current_->ui_.RestoreScreen(screen); }

int Host::Viewer(const char* file, const char* title, int, int, int, int, uint32_t) {
  return current_->ui_.Viewer(file ? file : "", title ? title : "");
}

int Host::Editor(const char* file, const char* title, int, int, int, int, uint32_t, int line, int column) {
  return current_->ui_.Editor(file ? file : "", title ? title : "", line, column);
}

// FCT_DETECT returns the table detected from the buffer. Any other command is a table index:
// command 1 with a large enough buffer writes table 1 there and returns 1, while an index out of
// range or a short buffer returns -1.
int Host::CharTable(int command, char* buffer, int size) {
  const auto& tables = platform::HostCharTables();
  if (command == FCT_DETECT) {
    if (buffer == nullptr || size <= 0) return -1;
    return platform::DetectCharTable(buffer, static_cast<size_t>(size));
  }
  if (command < 0 || command >= static_cast<int>(tables.size())) return -1;
  if (buffer == nullptr || size < static_cast<int>(sizeof(CharTableSet))) return -1;
  const platform::CharTable& table = tables[command];
  CharTableSet set{};
  std::memcpy(set.DecodeTable, table.decode, 256);
  std::memcpy(set.EncodeTable, table.encode, 256);
  std::memcpy(set.UpperTable, table.upper, 256);
  std::memcpy(set.LowerTable, table.lower, 256);
  std::strncpy(set.TableName, table.name.c_str(), sizeof(set.TableName) - 1);
  std::memcpy(buffer, &set, sizeof(set));
  return command;
}

int Host::EditorControl(int command, void* param) { return current_->editor_.Control(command, param); }

void Host::ShowFatalError(const char* title, const char* text) {
  std::string t = title ? title : "";
  std::string x = text ? text : "";
  std::fprintf(stderr, "%s: %s\n", t.c_str(), x.c_str());
  // Printed even without a host; queued only when one exists.
  if (current_ != nullptr) current_->pending_fatal_errors_.emplace_back(t, x);
}

}  // namespace host
