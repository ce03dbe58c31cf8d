// The built-in viewer: a file shown full screen, read only. UTF-8 files are shown as
// UTF-8, others in the console code page; F8 switches between the two.
#pragma once

#include <string>
#include <vector>

#include "host/tui/window.h"

namespace host {

class ViewerWindow : public Window {
 public:
  ViewerWindow(std::string title, std::string bytes);
  void Draw(Canvas& canvas) override;
  bool Handle(const Key& key) override;
  std::string help() const override { return "Viewer"; }
  bool utf8() const { return utf8_; }

 private:
  void Split();
  std::string title_;
  std::string bytes_;
  std::vector<std::u32string> lines_;
  bool utf8_ = false;
  int top_ = 0, left_ = 0, rows_ = 1;
};

// Tabs expanded to the next multiple of 8.
std::u32string ExpandTabs(std::u32string_view text);

}  // namespace host
