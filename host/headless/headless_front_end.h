// A front end without a screen, for tests: it answers menus, dialogs and message
// boxes from queues that the test fills, records every call with its texts, items and
// flags, and keeps the boxes drawn on its imaginary screen so that a test can see
// that every status window was taken away again.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/core/front_end.h"

namespace host {

struct UiCall {
  enum Kind { kMenu, kDialog, kMessage, kViewer, kEditor, kFatalError };
  Kind kind = kMessage;
  uint32_t flags = 0;
  std::string help;
  // Message: every text (title first, then lines, then buttons). Menu: the item texts.
  // Dialog: every item's text as shown. Viewer/Editor: the file's path. Fatal: title, text.
  std::vector<std::string> texts;
  std::string title, bottom;          // Menu
  int buttons = 0;                    // Message
  int width = 0, height = 0;          // Dialog: x2, y2 as requested
  std::vector<FarDialogItem> items;   // Dialog: the items as the plugin passed them
  std::vector<FarMenuItem> menu_items;
  std::vector<int> break_keys;
  std::string file_content;           // Viewer/Editor: the file as it was when opened
  int result = -1;
  bool answered = false;              // false when no answer was queued (Esc was given)
};

// Edits the items of a dialog as a user would, and names the item that closes it.
using DialogAnswer = std::function<int(FarDialogItem* items, int count)>;

class HeadlessFrontEnd : public FrontEnd {
 public:
  // Queued answers are taken in order by calls of their kind. A modal call without an
  // answer gets Esc (-1) and is marked unanswered.
  void AnswerMenu(int item, int break_index = -1);
  void AnswerMessage(int button);
  void AnswerDialog(int exit_item);  // closes with that item, items as the plugin filled them
  void AnswerDialog(DialogAnswer answer);
  // Runs when the viewer or editor is opened, while the file still exists.
  void OnEditor(std::function<void(const std::string& path)> hook) { editor_hook_ = std::move(hook); }

  MenuAnswer Menu(const MenuRequest& request) override;
  int Dialog(const DialogRequest& request) override;
  int Message(const MessageRequest& request) override;
  HANDLE SaveScreen() override;
  void RestoreScreen(HANDLE screen) override;
  int Viewer(const std::string& path, const std::string& title) override;
  int Editor(const std::string& path, const std::string& title, int line, int column) override;
  void FatalError(const std::string& title, const std::string& text) override;

  // What happened.
  std::vector<UiCall> calls;
  std::vector<const UiCall*> Calls(UiCall::Kind kind) const;
  // Message boxes with buttons (questions and error boxes), in order.
  std::vector<const UiCall*> Questions() const;
  // Message boxes without buttons (status windows, progress), in order.
  std::vector<const UiCall*> StatusBoxes() const;
  // The texts of the error boxes shown (the line after the title), in order.
  std::vector<std::string> Errors() const;
  int unanswered() const;
  size_t pending_answers() const { return menus_.size() + messages_.size() + dialogs_.size(); }
  // Boxes still drawn on the screen: texts of each box without buttons.
  const std::vector<std::vector<std::string>>& screen() const { return screen_; }
  int saved_screens() const { return static_cast<int>(saved_.size()); }
  // Boxes without buttons drawn so far; safe to read from another thread, so a test can
  // wait until a transfer has shown progress.
  int status_draws() const { return status_draws_.load(); }
  void Clear();

 private:
  std::deque<MenuAnswer> menus_;
  std::deque<int> messages_;
  std::deque<DialogAnswer> dialogs_;
  std::function<void(const std::string&)> editor_hook_;
  std::vector<std::vector<std::string>> screen_;
  std::map<intptr_t, std::vector<std::vector<std::string>>> saved_;
  intptr_t next_screen_ = 1;
  std::atomic<int> status_draws_{0};
};

// Small helpers for dialog answers.
void SetItemText(FarDialogItem* items, int index, const std::string& text);
void SetItemChecked(FarDialogItem* items, int index, bool checked);
// Selects one radio button and clears the others of its group.
void SelectRadio(FarDialogItem* items, int count, int index);

}  // namespace host
