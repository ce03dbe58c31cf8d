/*
 * Draws one help topic in a double-framed box, centred and at most 80 columns wide, and scrolls it
 * from keys. Handle only moves top_ or switches topic_ and may leave top_ past the end; Draw
 * clamps it and records the screen size that Handle uses for paging.
 */
#include "host/tui/help_window.h"

#include <algorithm>

#include "host/tui/glyphs.h"

namespace host {

HelpWindow::HelpWindow(const HelpFile& file, const HelpTopic& topic, int screen_width, int screen_height,
                       TopicChooser chooser)
    : file_(file), topic_(&topic), chooser_(std::move(chooser)), width_(screen_width), height_(screen_height) {}

void HelpWindow::Draw(Canvas& canvas) {
  width_ = canvas.width();
  height_ = canvas.height();
  int w = std::min(width_, 80), h = height_;
  int x = (width_ - w) / 2;
  canvas.Fill(x, 0, w, h, Color::kHelpText);
  canvas.Frame(x, 0, x + w - 1, h - 1, Line::kDouble, Color::kHelpBox);
  canvas.Title(x, x + w - 1, 0, U" Help ", Color::kHelpTitle);
  canvas.Title(x, x + w - 1, h - 1, U" Esc close  F1 topics ", Color::kHelpBox);
  int rows = h - 2;
  int count = static_cast<int>(topic_->lines.size());
  // Example: 30 lines in 20 rows allow tops 0 to 10; a topic shorter than the box stays at 0.
  top_ = std::clamp(top_, 0, std::max(0, count - rows));
  for (int row = 0; row < rows && top_ + row < count; ++row) {
    const std::string& line = topic_->lines[top_ + row];
    // The first line of a topic is its heading.
    Color color = top_ + row == 0 ? Color::kHelpTitle : Color::kHelpText;
    canvas.Utf8Text(x + 1, 1 + row, line, color, w - 2);
  }
  if (top_ > 0) canvas.Set(x + w - 1, 1, U'▲', Color::kHelpBox);
  if (top_ + rows < count) canvas.Set(x + w - 1, h - 2, U'▼', Color::kHelpBox);
}

bool HelpWindow::Handle(const Key& key) {
  // A page is the text rows less one, so a line of the old page stays in view: height 25 gives 23
  // rows and pages of 22.
  int page = std::max(1, height_ - 3);
  // true asks the caller to close the window; every other key returns false.
  if (key.Is(VK_ESCAPE) || key.Is(VK_F10)) return true;
  if (key.Is(VK_UP)) --top_;
  else if (key.Is(VK_DOWN)) ++top_;
  else if (key.Is(VK_PRIOR)) top_ -= page;
  else if (key.Is(VK_NEXT) || key.Is(VK_SPACE)) top_ += page;
  else if (key.Is(VK_HOME)) top_ = 0;
  else if (key.Is(VK_END)) top_ = static_cast<int>(topic_->lines.size());
  else if ((key.Is(VK_F1) || key.Is(VK_F1, PKF_SHIFT)) && chooser_) {
    std::vector<std::string> names;
    for (const HelpTopic& t : file_.topics()) names.push_back(t.name);
    int chosen = chooser_(names);
    if (chosen >= 0) {
      // The chosen index is taken against topics() in the same order the names were listed in.
      topic_ = &file_.topics()[chosen];
      top_ = 0;
    }
  }
  top_ = std::max(top_, 0);
  return false;
}

}  // namespace host
