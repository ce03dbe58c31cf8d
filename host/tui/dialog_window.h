// The Dialog service: the plugin's items drawn at their coordinates inside a dialog
// centred on the screen (or placed), with focus, Tab order, edit fields, check boxes,
// radio groups, buttons and histories. Enter on a button closes the dialog with that
// button; Enter elsewhere closes it with the default button, or with the focused item
// where there is none; Esc gives -1. Edited texts and check states are written back
// into the items.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/core/front_end.h"
#include "host/tui/hotkey.h"
#include "host/tui/line_editor.h"
#include "host/tui/window.h"

namespace host {

class History;

class DialogWindow : public Window {
 public:
  // Shows a list and gives the index chosen, -1 for none (the history drop-down).
  using ListChooser = std::function<int(const std::vector<std::string>& entries, int x, int y)>;

  DialogWindow(const DialogRequest& request, int screen_width, int screen_height, History* history = nullptr,
               ListChooser chooser = {});

  void Draw(Canvas& canvas) override;
  bool Handle(const Key& key) override;
  std::string help() const override { return help_; }
  bool Cursor(int* x, int* y) const override;
  void Relayout(int screen_width, int screen_height) override;

  // The item that closed the dialog, -1 for Esc; valid once Handle gave true.
  int result() const { return result_; }
  int focus() const { return focus_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The first and last item of the radio group that item i belongs to.
  std::pair<int, int> RadioGroup(int i) const;
  bool Focusable(int i) const;

 private:
  bool IsEdit(int i) const;
  void MoveFocus(int step);
  void SetFocus(int i);
  void Press(int i);  // a button, check box or radio button chosen by a key
  bool Close(int result);
  void WriteBack();
  void OpenHistory();
  void LayoutButtons();
  // The screen column where the text of item i must stop.
  int RightLimit(int i) const;

  FarDialogItem* items_;
  int count_;
  std::string help_;
  History* history_;
  ListChooser chooser_;
  std::vector<LineEditor> edits_;
  std::vector<HotText> texts_;
  std::vector<int> item_x_;
  int focus_ = -1;
  int result_ = -1;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool centred_ = false;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool cursor_shown_ = false;
};

// The text of an item as the dialog shows a button: "[ OK ]", or "OK" without brackets.
std::string ButtonText(const FarDialogItem& item, const HotText& text);

}  // namespace host
