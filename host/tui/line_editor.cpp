#include "host/tui/line_editor.h"

#include "host/tui/display_width.h"
#include "host/tui/glyphs.h"

namespace host {

void LineEditor::SetText(std::string text) {
  text_ = std::move(text);
  text_.resize(ConsoleCutLength(text_, max_length_));
  cursor_ = text_.size();
  ClampCursor();
}

bool LineEditor::Handle(const Key& key) {
  if (key.IsText()) {
    const std::string character = ConsoleCharacter(key.text);
    if (character.empty()) return true;  // a character the console code page lacks
    size_t replaced = 0;
    if (overtype_ && cursor_ < text_.size()) ConsoleGlyphAt(text_, cursor_, &replaced);
    // The capacity counts bytes: a character that does not fit whole is not typed.
    if (text_.size() - replaced + character.size() <= max_length_) {
      text_.replace(cursor_, replaced, character);
      cursor_ += character.size();
    }
    ClampCursor();
    return true;
  }
  if (key.Is(VK_LEFT)) {
    cursor_ = PreviousCharacter(text_, cursor_);
  } else if (key.Is(VK_RIGHT)) {
    size_t length;
    ConsoleGlyphAt(text_, cursor_, &length);
    cursor_ += length;
  } else if (key.Is(VK_HOME)) {
    cursor_ = 0;
  } else if (key.Is(VK_END)) {
    cursor_ = text_.size();
  } else if (key.Is(VK_BACK)) {
    const size_t start = PreviousCharacter(text_, cursor_);
    text_.erase(start, cursor_ - start);
    cursor_ = start;
  } else if (key.Is(VK_DELETE)) {
    size_t length;
    ConsoleGlyphAt(text_, cursor_, &length);
    text_.erase(cursor_, length);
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
  // scroll_ and the cursor count characters here, and the room is measured in cells.
  std::u32string glyphs = ConsoleGlyphs(text_);
  if (password_) glyphs.assign(glyphs.size(), U'*');
  const size_t cursor = ConsoleGlyphs(std::string_view(text_).substr(0, cursor_)).size();
  if (cursor < scroll_) scroll_ = cursor;
  while (scroll_ < cursor &&
         DisplayWidth(std::u32string_view(glyphs).substr(scroll_, cursor - scroll_)) + 1 > width) {
    ++scroll_;
  }
  canvas.Fill(x, y, width, 1, color);
  if (scroll_ < glyphs.size()) canvas.Text(x, y, std::u32string_view(glyphs).substr(scroll_), color, width);
  if (cursor_x != nullptr) {
    *cursor_x = x + DisplayWidth(std::u32string_view(glyphs).substr(std::min(scroll_, glyphs.size()), cursor - std::min(scroll_, cursor)));
  }
}

}  // namespace host
