// The Message service: a framed box of a title, lines and buttons, red for warnings.
// Lines too long for the screen are wrapped at blanks; a line of "\x01" is a
// separator. A box without buttons is only drawn.
#pragma once

#include <string>
#include <vector>

#include "host/core/front_end.h"
#include "host/tui/hotkey.h"
#include "host/tui/window.h"

namespace host {

class MessageBox : public Window {
 public:
  MessageBox(const MessageRequest& request, int screen_width, int screen_height);

  void Draw(Canvas& canvas) override;
  bool Handle(const Key& key) override;
  std::string help() const override { return help_; }
  void Relayout(int screen_width, int screen_height) override;

  int result() const { return result_; }
  // Layout, for tests.
  const std::vector<std::string>& lines() const { return lines_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::string title_, help_;
  std::vector<std::string> lines_;
  std::vector<HotText> buttons_;
  bool warning_ = false, left_align_ = false;
  int focus_ = 0, result_ = -1;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

// Cuts text into lines of at most `width` bytes, at blanks where it can.
std::vector<std::string> WrapText(const std::string& text, int width);

}  // namespace host
