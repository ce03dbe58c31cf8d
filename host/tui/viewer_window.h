// The built-in viewer: a file shown full screen, read only. UTF-8 files are shown as
// UTF-8, others in the console code page; F8 switches between the two. A file made of
// pages (separated by a line holding only a form feed, as a plugin writes a message
// read for a person followed by its raw text) is shown a page at a time; Tab goes to
// the next page.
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
  int page() const { return page_; }
  int page_count() const { return static_cast<int>(pages_.size()); }

 private:
  void ShowPage(int page);
  void Split();
  std::string title_;
  std::vector<std::string> pages_;
  int page_ = 0;
  std::string bytes_;
  std::vector<std::u32string> lines_;
  bool utf8_ = false;
  int top_ = 0, left_ = 0, rows_ = 1;
};

// The pages of a file's bytes: the pieces between lines that hold only a form feed.
std::vector<std::string> SplitPages(std::string bytes);

// Tabs expanded to the next multiple of 8.
std::u32string ExpandTabs(std::u32string_view text);

}  // namespace host
