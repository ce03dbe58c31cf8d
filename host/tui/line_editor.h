// One line of editable text in the console code page, as dialog edit fields and
// prompts have it: a cursor, a window that scrolls with it, an optional length limit,
// overtype for fixed-width fields and masking for passwords.
#pragma once

#include <string>

#include "host/tui/canvas.h"
#include "host/tui/glyphs.h"
#include "host/tui/key.h"

namespace host {

class LineEditor {
 public:
  LineEditor() = default;
  LineEditor(std::string text, size_t max_length) : text_(std::move(text)), max_length_(max_length) {
    text_.resize(ConsoleCutLength(text_, max_length_));
    cursor_ = text_.size();
  }

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  size_t cursor() const { return cursor_; }
  void set_overtype(bool on) {
    overtype_ = on;
    ClampCursor();
  }
  void set_password(bool on) { password_ = on; }

  // Edits with the key; false when the key is not an editing key.
  bool Handle(const Key& key);
  // Draws the field in `width` cells; cursor_x receives the cursor's column.
  void Draw(Canvas& canvas, int x, int y, int width, Color color, int* cursor_x);

 private:
  // A fixed-width field keeps its cursor on its last cell.
  void ClampCursor() {
    if (overtype_ && max_length_ > 0 && cursor_ >= max_length_) cursor_ = max_length_ - 1;
  }
  std::string text_;
  size_t max_length_ = 511;
  size_t cursor_ = 0;
  size_t scroll_ = 0;
  bool overtype_ = false, password_ = false;
};

}  // namespace host
