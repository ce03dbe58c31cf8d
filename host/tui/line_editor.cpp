#include "host/tui/line_editor.h"

#include "host/tui/glyphs.h"

namespace host {

void LineEditor::SetText(std::string text) {
  text_ = std::move(text);
  if (text_.size() > max_length_) text_.resize(max_length_);
  cursor_ = text_.size();
  ClampCursor();
}

bool LineEditor::Handle(const Key& key) {
  if (key.IsText()) {
    unsigned char byte = ConsoleByte(key.text);
    if (byte == 0) return true;  // a character the console code page lacks
    if (overtype_ && cursor_ < text_.size()) {
      text_[cursor_++] = static_cast<char>(byte);
    } else if (text_.size() < max_length_) {
      text_.insert(text_.begin() + cursor_, static_cast<char>(byte));
      ++cursor_;
    }
    ClampCursor();
    return true;
  }
  if (key.Is(VK_LEFT)) {
    if (cursor_ > 0) --cursor_;
  } else if (key.Is(VK_RIGHT)) {
    if (cursor_ < text_.size()) ++cursor_;
  } else if (key.Is(VK_HOME)) {
    cursor_ = 0;
  } else if (key.Is(VK_END)) {
    cursor_ = text_.size();
  } else if (key.Is(VK_BACK)) {
    if (cursor_ > 0) text_.erase(--cursor_, 1);
  } else if (key.Is(VK_DELETE)) {
    if (cursor_ < text_.size()) text_.erase(cursor_, 1);
  } else if (key.Is('Y', PKF_CONTROL)) {
    text_.clear();
    cursor_ = 0;
  } else if (key.Is('K', PKF_CONTROL)) {
    text_.erase(cursor_);
  } else {
    return false;
  }
  ClampCursor();
  return true;
}

void LineEditor::Draw(Canvas& canvas, int x, int y, int width, Color color, int* cursor_x) {
  if (width < 1) width = 1;
  // The cursor may stand after the last character, which needs a cell of its own.
  if (cursor_ < scroll_) scroll_ = cursor_;
  if (cursor_ >= scroll_ + width) scroll_ = cursor_ - width + 1;
  canvas.Fill(x, y, width, 1, color);
  std::string shown = text_.substr(std::min(scroll_, text_.size()), width);
  if (password_) shown.assign(shown.size(), '*');
  canvas.ConsoleText(x, y, shown, color);
  if (cursor_x != nullptr) *cursor_x = x + static_cast<int>(cursor_ - scroll_);
}

}  // namespace host
