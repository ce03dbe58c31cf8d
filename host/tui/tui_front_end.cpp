/*
 * Carries out the host's front-end requests (menus, dialogs, messages, viewer, editor, help, saved
 * screens) as modal windows on the Screen. Each modal request opens a ModalScope so the break
 * watcher stands aside while the window reads keys. PluginCallStarted and PluginCallEnded bracket
 * plugin calls and route a break to the plugin's ProcessEvent with FE_BREAK. Ask, Prompt and
 * Choose take UTF-8 texts, convert them to console bytes and go through Message, Dialog and Menu.
 * Saved screens are canvas copies kept under numbers handed out as HANDLEs.
 */
#include "host/tui/tui_front_end.h"

#include <sys/stat.h>

#include <cstring>

#include "host/core/host.h"
#include "host/tui/dialog_window.h"
#include "host/tui/editor_window.h"
#include "host/tui/help_window.h"
#include "host/tui/menu_window.h"
#include "host/tui/message_box.h"
#include "host/tui/screen.h"
#include "host/tui/terminal_input.h"
#include "host/tui/text_file.h"
#include "host/tui/viewer_window.h"
#include "platform/code_page.h"

namespace host {

// While a modal window reads keys inside a plugin call, the break watcher stands aside.
class TuiFrontEnd::ModalScope {
 public:
  // A null input (tests) is skipped.
  explicit ModalScope(Screen& screen) : input_(screen.input()) {
    if (input_) input_->BeginModal();
  }
  ~ModalScope() {
    if (input_) input_->EndModal();
  }

 private:
  TerminalInput* input_;
};

TuiFrontEnd::TuiFrontEnd(Screen& screen, History history) : screen_(screen), history_(std::move(history)) {}

void TuiFrontEnd::SetHelpFiles(const std::string& plugin_help, const std::string& host_help) {
  plugin_help_path_ = plugin_help;
  host_help_path_ = host_help;
  plugin_help_.Load(plugin_help);
  host_help_.Load(host_help);
}

void TuiFrontEnd::ShowHelp(const std::string& topic) {
  // A leading ':' picks the host's help: ":Editor" looks up "Editor" there; any other topic is
  // looked up in the plugin's help.
  bool own = !topic.empty() && topic[0] == ':';
  const HelpFile& file = own ? host_help_ : plugin_help_;
  std::string name = own ? topic.substr(1) : topic;
  const HelpTopic* found = file.Find(name);
  if (found == nullptr) {
    const std::string& path = own ? host_help_path_ : plugin_help_path_;
    ShowError("The help topic \"" + name + "\" is not in " + (path.empty() ? "the help file" : path) + ".");
    return;
  }
  ModalScope modal(screen_);
  HelpWindow window(file, *found, screen_.width(), screen_.height(), [this](const std::vector<std::string>& names) {
    // The topic list is a nested Choose menu.
    return Choose("Help topics", names, 0);
  });
  RunModal(screen_, window);
}

MenuAnswer TuiFrontEnd::Menu(const MenuRequest& request) {
  ModalScope modal(screen_);
  MenuWindow window(request, screen_.width(), screen_.height());
  RunModal(screen_, window, [this](const std::string& topic) { ShowHelp(topic); });
  return window.answer();
}

int TuiFrontEnd::Dialog(const DialogRequest& request) {
  // Without items no window opens and the result is -1.
  if (request.items == nullptr || request.count <= 0) return -1;
  ModalScope modal(screen_);
  auto chooser = [this](const std::vector<std::string>& entries, int x, int y) {
    MenuRequest list;
    list.x = x;
    list.y = y;
    list.title = "History";
    for (const std::string& entry : entries) {
      FarMenuItem item{};
      // The item is zeroed and at most size-1 bytes are copied, so the text stays terminated;
      // longer entries are cut.
      std::strncpy(item.Text, entry.c_str(), sizeof item.Text - 1);
      list.items.push_back(item);
    }
    MenuWindow window(list, screen_.width(), screen_.height());
    RunModal(screen_, window);
    return window.answer().item;
  };
  DialogWindow window(request, screen_.width(), screen_.height(), &history_, chooser);
  RunModal(screen_, window, [this](const std::string& topic) { ShowHelp(topic); });
  return window.result();
}

int TuiFrontEnd::Message(const MessageRequest& request) {
  MessageBox box(request, screen_.width(), screen_.height());
  // No buttons means no modal loop and -1 as the result.
  if (request.buttons <= 0) {
    // Drawn, left on the screen, and the call returns at once.
    box.Draw(screen_.canvas());
    screen_.ShowSoon();
    return -1;
  }
  ModalScope modal(screen_);
  RunModal(screen_, box, [this](const std::string& topic) { ShowHelp(topic); });
  return box.result();
}

HANDLE TuiFrontEnd::SaveScreen() {
  // Handles come from a counter and are not reused; the HANDLE carries the number, not a pointer.
  intptr_t id = next_saved_++;
  saved_[id] = screen_.canvas();
  return reinterpret_cast<HANDLE>(id);
}

void TuiFrontEnd::RestoreScreen(HANDLE handle) {
  auto it = saved_.find(reinterpret_cast<intptr_t>(handle));
  if (it == saved_.end()) return;
  Canvas& saved = it->second;
  // A screen saved before a resize is fitted to the current size.
  if (saved.width() != screen_.width() || saved.height() != screen_.height()) saved.Resize(screen_.width(), screen_.height());
  screen_.canvas() = std::move(saved);
  // Each handle restores once; a second restore finds nothing and does nothing.
  saved_.erase(it);
  screen_.ShowSoon();
}

int TuiFrontEnd::Viewer(const std::string& path, const std::string& title) {
  std::string bytes, error;
  if (!ReadWholeFile(path, &bytes, &error)) {
    ShowError("Cannot open " + path + ": " + error);
    return FALSE;
  }
  ModalScope modal(screen_);
  // A given title is converted from console bytes to UTF-8; the path is shown as it is.
  ViewerWindow window(title.empty() ? path : platform::ConsoleToUtf8(title), std::move(bytes));
  RunModal(screen_, window, [this](const std::string&) { ShowHelp(":Viewer"); });
  return TRUE;
}

int TuiFrontEnd::Editor(const std::string& path, const std::string& title, int line, int column) {
  (void)title;
  std::string bytes, error;
  struct stat st {};
  // A missing file is no error: the editor starts on an empty text.
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    ShowError("Cannot edit " + path + ": it is a folder");
    return FALSE;
  }
  if (exists && !ReadWholeFile(path, &bytes, &error)) {
    ShowError("Cannot open " + path + ": " + error);
    return FALSE;
  }
  LoadedText text = DecodeText(bytes);
  // Editors nest (the plugin may open one from the editor menu): the outer text comes back.
  EditorBuffer scratch;
  // The host's buffer, so editor calls from the plugin reach the text shown; the scratch buffer
  // serves when there is no host.
  EditorBuffer& buffer = host_ != nullptr ? host_->editor() : scratch;
  EditorBuffer outer = buffer;
  buffer.SetText(text.console);
  buffer.SetFileName(path);
  // Negative line or column is clamped to 0.
  buffer.SetCursor(std::max(0, line), std::max(0, column));
  EditorHooks hooks;
  hooks.ask = [this](const std::string& t, const std::string& line_text, const std::vector<std::string>& buttons,
                     bool warning) { return Ask(t, {line_text}, buttons, warning); };
  if (host_ != nullptr) hooks.plugin_menu = [this] { host_->OpenFromEditor(); };
  int result;
  {
    ModalScope modal(screen_);
    EditorWindow window(buffer, path, text.coding, hooks);
    RunModal(screen_, window, [this](const std::string&) { ShowHelp(":Editor"); });
    // 1 when the window saved, else 2.
    result = window.saved() ? 1 : 2;
  }
  // The outer text comes back whether or not this editor saved.
  buffer = outer;
  return result;
}

void TuiFrontEnd::FatalError(const std::string& title, const std::string& text) {
  // The text went to stderr on the same terminal: paint every cell again afterwards.
  screen_.Invalidate();
  // One button, so the box waits for the user instead of returning at once.
  MessageRequest request;
  request.flags = FMSG_WARNING;
  request.texts = {title, text, "OK"};
  request.buttons = 1;
  ModalScope modal(screen_);
  MessageBox box(request, screen_.width(), screen_.height());
  RunModal(screen_, box);
}

void TuiFrontEnd::PluginCallStarted(HANDLE panel) {
  // The depth is counted even when there is no input or host.
  ++call_depth_;
  TerminalInput* input = screen_.input();
  if (input == nullptr || host_ == nullptr) return;
  // The function pointer and panel are captured by value, so the watcher thread's callback does
  // not go through host_.
  PFN_ProcessEvent process_event = host_->plugin().ProcessEvent;
  input->BeginPluginCall([process_event, panel] {
    if (process_event != nullptr) process_event(panel, FE_BREAK, nullptr);
  });
}

void TuiFrontEnd::PluginCallEnded() {
  if (call_depth_ > 0) --call_depth_;
  // The same condition as in PluginCallStarted, so ends match begins.
  if (screen_.input() != nullptr && host_ != nullptr) screen_.input()->EndPluginCall();
}

int TuiFrontEnd::Ask(const std::string& title, const std::vector<std::string>& lines,
                     const std::vector<std::string>& buttons, bool warning) {
  MessageRequest request;
  request.flags = warning ? FMSG_WARNING : 0;
  request.texts.push_back(platform::Utf8ToConsole(title));
  for (const std::string& line : lines) request.texts.push_back(platform::Utf8ToConsole(line));
  for (const std::string& button : buttons) request.texts.push_back(platform::Utf8ToConsole(button));
  // The texts are the title, the lines, then the buttons; the count marks how many at the end are
  // buttons.
  request.buttons = static_cast<int>(buttons.size());
  return Message(request);
}

bool TuiFrontEnd::Prompt(const std::string& title, const std::string& label, std::string* text, const char* history) {
  // Label 20 and text 60 give 72, inside [50, max(50, width - 4)]; on an 80-column screen that is
  // 72.
  int width = std::clamp(static_cast<int>(std::max(label.size(), text->size())) + 12, 50, std::max(50, screen_.width() - 4));
  FarDialogItem items[5] = {};
  items[0].Type = DI_DOUBLEBOX;
  items[0].X1 = 3;
  items[0].Y1 = 1;
  items[0].X2 = width - 4;
  items[0].Y2 = 6;
  std::strncpy(items[0].Data, platform::Utf8ToConsole(title).c_str(), sizeof items[0].Data - 1);
  items[1].Type = DI_TEXT;
  items[1].X1 = 5;
  items[1].Y1 = 2;
  std::strncpy(items[1].Data, platform::Utf8ToConsole(label).c_str(), sizeof items[1].Data - 1);
  items[2].Type = DI_EDIT;
  items[2].X1 = 5;
  items[2].Y1 = 3;
  // One column is left for the history mark when a history is named.
  items[2].X2 = width - 6 - (history ? 1 : 0);
  items[2].Focus = 1;
  if (history != nullptr) {
    items[2].Flags = DIF_HISTORY;
    items[2].Param.History = history;
  }
  std::strncpy(items[2].Data, platform::Utf8ToConsole(*text).c_str(), sizeof items[2].Data - 1);
  items[3].Type = DI_BUTTON;
  items[3].Y1 = 5;
  items[3].Flags = DIF_CENTERGROUP;
  items[3].DefaultButton = 1;
  std::strcpy(items[3].Data, "OK");
  items[4].Type = DI_BUTTON;
  items[4].Y1 = 5;
  items[4].Flags = DIF_CENTERGROUP;
  std::strcpy(items[4].Data, "Cancel");
  DialogRequest request;
  request.x2 = width;
  request.y2 = 8;
  request.items = items;
  request.count = 5;
  int result = Dialog(request);
  // 3 is the OK button's index; Cancel or Escape leave *text unchanged.
  if (result != 3) return false;
  *text = platform::ConsoleToUtf8(items[2].Data);
  return true;
}

int TuiFrontEnd::Choose(const std::string& title, const std::vector<std::string>& items, int selected,
                        const std::string& help) {
  MenuRequest request;
  request.title = platform::Utf8ToConsole(title);
  request.help = help;
  for (size_t i = 0; i < items.size(); ++i) {
    FarMenuItem item{};
    std::strncpy(item.Text, platform::Utf8ToConsole(items[i]).c_str(), sizeof item.Text - 1);
    item.Selected = static_cast<int>(i) == selected;
    // An empty item becomes a separator.
    item.Separator = items[i].empty();
    request.items.push_back(item);
  }
  // The chosen index, as Menu reports it.
  return Menu(request).item;
}

}  // namespace host
