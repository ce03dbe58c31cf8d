/*
 * Implements the screenless test front end. Each modal request (menu, dialog, or message with
 * buttons) pops the next queued answer of its own kind. When that queue is empty it returns -1 and
 * is recorded as unanswered. Every request is appended to calls with its texts and items, and the
 * query methods only filter that record. A message without buttons never takes an answer: its
 * texts are pushed onto screen_. SaveScreen snapshots screen_ under a new integer handle and
 * RestoreScreen puts the snapshot back. Clear empties the record and the queues but leaves the
 * screen, the snapshots and the status counter as they are.
 */
#include "host/headless/headless_front_end.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// Reads the whole file as raw bytes; a path that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

void HeadlessFrontEnd::AnswerMenu(int item, int break_index) { menus_.push_back({item, break_index}); }

void HeadlessFrontEnd::AnswerMessage(int button) { messages_.push_back(button); }

void HeadlessFrontEnd::AnswerDialog(int exit_item) {
  // The fixed answer ignores the items, so the dialog closes with them just as the plugin filled
  // them.
  dialogs_.push_back([exit_item](FarDialogItem*, int) { return exit_item; });
}

void HeadlessFrontEnd::AnswerDialog(DialogAnswer answer) { dialogs_.push_back(std::move(answer)); }

MenuAnswer HeadlessFrontEnd::Menu(const MenuRequest& request) {
  UiCall call;
  call.kind = UiCall::kMenu;
  call.flags = request.flags;
  call.help = request.help;
  call.title = request.title;
  call.bottom = request.bottom;
  call.menu_items = request.items;
  call.break_keys = request.break_keys;
  for (const FarMenuItem& item : request.items) call.texts.emplace_back(item.Text);
  MenuAnswer answer;
  // With no queued answer the default-constructed answer is returned and the call stays marked
  // unanswered.
  if (!menus_.empty()) {
    answer = menus_.front();
    menus_.pop_front();
    call.answered = true;
  }
  call.result = answer.item;
  calls.push_back(std::move(call));
  return answer;
}

int HeadlessFrontEnd::Dialog(const DialogRequest& request) {
  UiCall call;
  call.kind = UiCall::kDialog;
  call.help = request.help;
  call.width = request.x2;
  call.height = request.y2;
  // The items are copied before the answer runs, so the record keeps them as the plugin passed
  // them even though the answer edits request.items in place.
  call.items.assign(request.items, request.items + request.count);
  for (int i = 0; i < request.count; ++i) call.texts.emplace_back(request.items[i].Data);
  int result = -1;
  if (!dialogs_.empty()) {
    DialogAnswer answer = std::move(dialogs_.front());
    dialogs_.pop_front();
    // The answer edits the plugin's own item array, and its return value names the item that
    // closes the dialog.
    result = answer(request.items, request.count);
    call.answered = true;
  }
  call.result = result;
  calls.push_back(std::move(call));
  return result;
}

int HeadlessFrontEnd::Message(const MessageRequest& request) {
  UiCall call;
  call.kind = UiCall::kMessage;
  call.flags = request.flags;
  call.help = request.help;
  call.texts = request.texts;
  call.buttons = request.buttons;
  int result = -1;
  // A message without buttons is a status window: it takes no queued answer, counts as answered
  // and returns -1.
  if (request.buttons == 0) {
    // Drawn, and left on the screen until a saved screen is restored.
    screen_.push_back(request.texts);
    call.answered = true;
    ++status_draws_;
  } else if (!messages_.empty()) {
    result = messages_.front();
    messages_.pop_front();
    call.answered = true;
  }
  call.result = result;
  calls.push_back(std::move(call));
  return result;
}

HANDLE HeadlessFrontEnd::SaveScreen() {
  // Handles start at 1 and only grow, so each save gets a distinct id.
  intptr_t id = next_screen_++;
  saved_[id] = screen_;
  return reinterpret_cast<HANDLE>(id);
}

void HeadlessFrontEnd::RestoreScreen(HANDLE screen) {
  auto it = saved_.find(reinterpret_cast<intptr_t>(screen));
  // An unknown or already restored handle is ignored.
  if (it == saved_.end()) return;
  // Every box drawn since the matching save disappears, and the snapshot is dropped, so
  // saved_screens() falls back.
  screen_ = it->second;
  saved_.erase(it);
}

int HeadlessFrontEnd::Viewer(const std::string& path, const std::string&) {
  UiCall call;
  call.kind = UiCall::kViewer;
  call.texts = {path};
  call.file_content = ReadFile(path);
  // The hook runs after the content has been read but before the call is recorded.
  if (editor_hook_) editor_hook_(path);
  call.answered = true;
  call.result = 1;
  calls.push_back(std::move(call));
  return 1;
}

int HeadlessFrontEnd::Editor(const std::string& path, const std::string&, int, int) {
  UiCall call;
  call.kind = UiCall::kEditor;
  call.texts = {path};
  call.file_content = ReadFile(path);
  if (editor_hook_) editor_hook_(path);
  call.answered = true;
  call.result = 1;
  calls.push_back(std::move(call));
  return 1;
}

void HeadlessFrontEnd::FatalError(const std::string& title, const std::string& text) {
  UiCall call;
  call.kind = UiCall::kFatalError;
  call.texts = {title, text};
  call.answered = true;
  calls.push_back(std::move(call));
}

std::vector<const UiCall*> HeadlessFrontEnd::Calls(UiCall::Kind kind) const {
  std::vector<const UiCall*> found;
  for (const UiCall& call : calls) {
    if (call.kind == kind) found.push_back(&call);
  }
  return found;
}

std::vector<const UiCall*> HeadlessFrontEnd::Questions() const {
  std::vector<const UiCall*> found;
  for (const UiCall& call : calls) {
    if (call.kind == UiCall::kMessage && call.buttons > 0) found.push_back(&call);
  }
  return found;
}

std::vector<const UiCall*> HeadlessFrontEnd::StatusBoxes() const {
  std::vector<const UiCall*> found;
  for (const UiCall& call : calls) {
    if (call.kind == UiCall::kMessage && call.buttons == 0) found.push_back(&call);
  }
  return found;
}

std::vector<std::string> HeadlessFrontEnd::Errors() const {
  std::vector<std::string> errors;
  for (const UiCall& call : calls) {
    // Error boxes are recognised by their shape: a warning with one button and at least a title, a
    // line and the button; {title, reason, "Ok"} yields reason.
    if (call.kind == UiCall::kMessage && call.buttons == 1 && (call.flags & FMSG_WARNING) && call.texts.size() >= 3) {
      errors.push_back(call.texts[1]);
    }
  }
  return errors;
}

int HeadlessFrontEnd::unanswered() const {
  int count = 0;
  for (const UiCall& call : calls) count += call.answered ? 0 : 1;
  return count;
}

void HeadlessFrontEnd::Clear() {
  calls.clear();
  menus_.clear();
  messages_.clear();
  dialogs_.clear();
}

void SetItemText(FarDialogItem* items, int index, const std::string& text) {
  // strncpy copies at most one byte less than the buffer holds and the next line terminates it, so
  // a longer text is cut to fit.
  std::strncpy(items[index].Data, text.c_str(), sizeof(items[index].Data) - 1);
  items[index].Data[sizeof(items[index].Data) - 1] = '\0';
}

void SetItemChecked(FarDialogItem* items, int index, bool checked) { items[index].Param.Selected = checked ? 1 : 0; }

// Example: radio buttons at 3 (DIF_GROUP), 4 and 5, then a checkbox at 6; index 5 walks back to 3,
// clears 3 to 5, stops at 6, then selects 5.
void SelectRadio(FarDialogItem* items, int count, int index) {
  // A group runs from a radio button with DIF_GROUP to the last radio button before
  // the next group or the next item of another type.
  int start = index;
  while (start > 0 && !(items[start].Flags & DIF_GROUP) && items[start - 1].Type == DI_RADIOBUTTON) --start;
  for (int i = start; i < count && items[i].Type == DI_RADIOBUTTON; ++i) {
    // A DIF_GROUP after start begins the next group, so it ends this one.
    if (i != start && (items[i].Flags & DIF_GROUP)) break;
    items[i].Param.Selected = 0;
  }
  items[index].Param.Selected = 1;
}

}  // namespace host
