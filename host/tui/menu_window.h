// The Menu service: a framed list centred on the screen (or placed), with a title and
// a bottom line, selected and checked items, separators, hot keys (given with "&" or
// assigned with FMENU_AUTOHIGHLIGHT) and break keys that close it with their index.
#pragma once

#include <vector>

#include "host/core/front_end.h"
#include "host/tui/hotkey.h"
#include "host/tui/window.h"

namespace host {

class MenuWindow : public Window {
 public:
  MenuWindow(const MenuRequest& request, int screen_width, int screen_height);

  void Draw(Canvas& canvas) override;
  bool Handle(const Key& key) override;
  std::string help() const override { return request_.help; }
  void Relayout(int screen_width, int screen_height) override { Layout(screen_width, screen_height); }

  MenuAnswer answer() const { return answer_; }
  int current() const { return current_; }
  // Layout, for tests.
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int visible_rows() const { return rows_; }
  const HotText& item_text(int i) const { return texts_[i]; }

 private:
  bool Selectable(int i) const;
  void Move(int delta, bool wrap);
  void Layout(int screen_width, int screen_height);

  MenuRequest request_;
  std::vector<HotText> texts_;
  int current_ = -1, top_ = 0;
  int x_ = 0, y_ = 0, width_ = 0, rows_ = 0;
  MenuAnswer answer_;
};

}  // namespace host
