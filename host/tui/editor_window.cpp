/*
 * Edits an EditorBuffer's lines in place, with the cursor held as a line index and a byte offset
 * into that line's console-encoded text. Handle applies one key and then reconciles the cursor.
 * Vertical moves keep a wanted display column, Clamp keeps the cursor inside the text, and the
 * cursor is stored back into the buffer. Draw takes the row and column counts from the canvas, so
 * the page keys use the size of the last draw, and scrolls top_ and left_ to keep the cursor
 * visible. F11 hands the buffer to a plugin menu and reads the cursor back from it afterwards.
 */
#include "host/tui/editor_window.h"

#include <algorithm>

#include "host/tui/display_width.h"
#include "host/tui/glyphs.h"
#include "host/tui/viewer_window.h"

namespace host {

// Starts at the cursor stored in the buffer, clamped in case it lies past the text.
EditorWindow::EditorWindow(EditorBuffer& buffer, std::string path, TextCoding coding, EditorHooks hooks)
    : buffer_(buffer), path_(std::move(path)), coding_(coding), hooks_(std::move(hooks)) {
  line_ = buffer_.cursor_line();
  pos_ = buffer_.cursor_pos();
  Clamp();
}

// The first non-empty line ending in the buffer, or "\n" when no line has one, such as a one-line
// file with no final newline.
std::string EditorWindow::DefaultEol() const {
  for (const auto& l : buffer_.lines()) {
    if (!l.eol.empty()) return l.eol;
  }
  return "\n";
}

// Gives an empty buffer one empty line so that insertion has a line to go into.
void EditorWindow::EnsureLine() {
  if (lines().empty()) lines().push_back({"", ""});
}

void EditorWindow::Clamp() {
  int count = static_cast<int>(buffer_.lines().size());
  line_ = std::clamp(line_, 0, std::max(0, count - 1));
  int length = count == 0 ? 0 : static_cast<int>(buffer_.lines()[line_].text.size());
  pos_ = std::clamp(pos_, 0, length);
}

int EditorWindow::VisualColumn(int line, int pos) const {
  if (line < 0 || line >= static_cast<int>(buffer_.lines().size())) return pos;
  const std::string& text = buffer_.lines()[line].text;
  int column = 0;
  for (size_t i = 0, length = 1; static_cast<int>(i) < pos && i < text.size(); i += length) {
    char32_t glyph = ConsoleGlyphAt(text, i, &length);
    // Tabs jump to the next multiple of 8: in "a\tb", position 2 is column 8.
    column = text[i] == '\t' ? (column / 8 + 1) * 8 : column + GlyphWidth(glyph);
  }
  return column;
}

// Returns the byte offset of the first character whose end passes the visual column; in "a\tb",
// column 5 falls inside the tab, giving 1, and a column past the end gives the line's length.
int EditorWindow::PositionOf(int line, int visual) const {
  if (line < 0 || line >= static_cast<int>(buffer_.lines().size())) return 0;
  const std::string& text = buffer_.lines()[line].text;
  int column = 0;
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    char32_t glyph = ConsoleGlyphAt(text, i, &length);
    int next = text[i] == '\t' ? (column / 8 + 1) * 8 : column + GlyphWidth(glyph);
    if (next > visual) return static_cast<int>(i);
    column = next;
  }
  return static_cast<int>(text.size());
}

void EditorWindow::Insert(std::string_view character) {
  EnsureLine();
  lines()[line_].text.insert(static_cast<size_t>(pos_), character);
  pos_ += static_cast<int>(character.size());
  modified_ = true;
}

void EditorWindow::Split() {
  EnsureLine();
  auto& current = lines()[line_];
  // The tail keeps the old line ending. The head keeps it too, unless it was empty on a last line:
  // "abc" with no ending split at 1 gives "a" with DefaultEol and "bc" with none.
  EditorBuffer::Line rest{current.text.substr(pos_), current.eol};
  current.text.resize(pos_);
  current.eol = rest.eol.empty() ? DefaultEol() : rest.eol;
  lines().insert(lines().begin() + line_ + 1, rest);
  ++line_;
  pos_ = 0;
  modified_ = true;
}

void EditorWindow::JoinWithNext(int line) {
  if (line + 1 >= static_cast<int>(lines().size())) return;
  auto& current = lines()[line];
  current.text += lines()[line + 1].text;
  // The joined line takes the second line's ending; joining the last line does nothing.
  current.eol = lines()[line + 1].eol;
  lines().erase(lines().begin() + line + 1);
  modified_ = true;
}

bool EditorWindow::Save() {
  std::string error;
  if (!WriteWholeFile(path_, EncodeText(buffer_.Text(), coding_), &error)) {
    // On failure modified_ stays set, so closing still asks before the changes are dropped.
    if (hooks_.ask) hooks_.ask("Error", "Cannot save " + path_ + ": " + error, {"OK"}, true);
    return false;
  }
  modified_ = false;
  saved_ = true;
  return true;
}

bool EditorWindow::Handle(const Key& key) {
  int count = static_cast<int>(buffer_.lines().size());
  bool vertical = false;
  if (key.Is(VK_F2)) {
    Save();
  } else if (key.Is(VK_ESCAPE) || key.Is(VK_F10)) {
    if (!modified_) return true;
    // Answer 0 closes only if the save worked, 1 closes without saving, and anything else, such as
    // Cancel, stays open; without an ask hook the changes are discarded.
    int answer = hooks_.ask ? hooks_.ask("Editor", "The file has been modified. Save it?", {"Save", "Don't save", "Cancel"}, false)
                            : 1;
    if (answer == 0) return Save();
    return answer == 1;
  } else if (key.Is(VK_F11)) {
    if (hooks_.plugin_menu) {
      std::string before = buffer_.Text();
      // The cursor is pushed first so the plugin sees it; comparing the text before and after is
      // how its changes mark the file as modified.
      buffer_.SetCursor(line_, pos_);
      hooks_.plugin_menu();
      if (buffer_.Text() != before) modified_ = true;
      line_ = buffer_.cursor_line();
      pos_ = buffer_.cursor_pos();
    }
  } else if (key.Is(VK_UP)) {
    --line_;
    vertical = true;
  } else if (key.Is(VK_DOWN)) {
    ++line_;
    vertical = true;
  } else if (key.Is(VK_PRIOR)) {
    // Line and view move together by one page less a row, so one row stays in sight; rows_ comes
    // from the last Draw.
    line_ -= rows_ - 1;
    top_ -= rows_ - 1;
    vertical = true;
  } else if (key.Is(VK_NEXT)) {
    line_ += rows_ - 1;
    top_ += rows_ - 1;
    vertical = true;
  } else if (key.Is(VK_HOME, PKF_CONTROL)) {
    line_ = pos_ = 0;
  } else if (key.Is(VK_END, PKF_CONTROL)) {
    // Both values overshoot on purpose; Clamp brings them to the end of the last line, as 1 << 30
    // does for End below.
    line_ = count;
    pos_ = 1 << 30;
  } else if (key.Is(VK_LEFT)) {
    if (pos_ > 0) pos_ = static_cast<int>(PreviousCharacter(buffer_.lines()[line_].text, pos_));
    else if (line_ > 0) {
      --line_;
      pos_ = 1 << 30;
    }
  } else if (key.Is(VK_RIGHT)) {
    // Right steps over one whole console character, which may be several bytes.
    if (count > 0 && pos_ < static_cast<int>(buffer_.lines()[line_].text.size())) {
      size_t length;
      ConsoleGlyphAt(buffer_.lines()[line_].text, pos_, &length);
      pos_ += static_cast<int>(length);
    }
    else if (line_ + 1 < count) {
      ++line_;
      pos_ = 0;
    }
  } else if (key.Is(VK_HOME)) {
    pos_ = 0;
  } else if (key.Is(VK_END)) {
    pos_ = 1 << 30;
  } else if (key.Is(VK_RETURN)) {
    Split();
  } else if (key.Is(VK_BACK)) {
    // Backspace at a line start joins the line to the one above, leaving the cursor at that line's
    // former end.
    if (pos_ > 0) {
      int start = static_cast<int>(PreviousCharacter(lines()[line_].text, pos_));
      lines()[line_].text.erase(start, pos_ - start);
      pos_ = start;
      modified_ = true;
    } else if (line_ > 0) {
      --line_;
      pos_ = static_cast<int>(lines()[line_].text.size());
      JoinWithNext(line_);
    }
  } else if (key.Is(VK_DELETE)) {
    if (count > 0 && pos_ < static_cast<int>(lines()[line_].text.size())) {
      size_t length;
      ConsoleGlyphAt(lines()[line_].text, pos_, &length);
      lines()[line_].text.erase(pos_, length);
      modified_ = true;
    } else {
      JoinWithNext(line_);
    }
  } else if (key.Is('Y', PKF_CONTROL)) {
    if (count > 0) {
      // Deleting the last line leaves line_ past the end; Clamp below brings it back.
      lines().erase(lines().begin() + line_);
      pos_ = 0;
      modified_ = true;
    }
  } else if (key.Is(VK_TAB)) {
    Insert("\t");
  } else if (key.IsText()) {
    std::string character = ConsoleCharacter(key.text);
    if (!character.empty()) Insert(character);
  }
  if (vertical) {
    // The wanted column is set on the first vertical move and kept across the ones that follow, so
    // passing a short line returns to the same column; any other key resets it to -1.
    if (want_visual_ < 0) want_visual_ = VisualColumn(std::clamp(line_, 0, std::max(count - 1, 0)), pos_);
    Clamp();
    pos_ = PositionOf(line_, want_visual_);
  } else {
    want_visual_ = -1;
    Clamp();
  }
  buffer_.SetCursor(line_, pos_);
  return false;
}

void EditorWindow::Draw(Canvas& canvas) {
  int w = canvas.width(), h = canvas.height();
  columns_ = w;
  // Row 0 is the status line, so the text gets the remaining rows, at least one.
  rows_ = std::max(1, h - 1);
  buffer_.SetWindowSize(columns_, rows_);
  Clamp();
  if (line_ < top_) top_ = line_;
  if (line_ >= top_ + rows_) top_ = line_ - rows_ + 1;
  top_ = std::max(0, top_);
  int visual = VisualColumn(line_, pos_);
  if (visual < left_) left_ = visual;
  if (visual >= left_ + w) left_ = visual - w + 1;
  canvas.Fill(0, 0, w, h, Color::kViewerText);
  canvas.Fill(0, 0, w, 1, Color::kViewerStatus);
  std::string right = std::string(modified_ ? "*" : " ") + " Line " + std::to_string(line_ + 1) + "/" +
                      std::to_string(buffer_.lines().size()) + "  Col " + std::to_string(visual + 1) + "  " +
                      CodingName(coding_);
  int right_width = static_cast<int>(right.size());
  // The path is cut from the left to leave room for the right-hand part plus two cells.
  canvas.Text(0, 0, FitLeft(DecodeUtf8(path_), std::max(1, w - right_width - 2)), Color::kViewerStatus);
  canvas.Utf8Text(std::max(0, w - right_width - 1), 0, right, Color::kViewerStatus);
  const auto& all = buffer_.lines();
  for (int row = 0; row < rows_ && top_ + row < static_cast<int>(all.size()); ++row) {
    std::u32string glyphs;
    const std::string& text = all[top_ + row].text;
    for (size_t i = 0, length = 1; i < text.size(); i += length) {
      char32_t glyph = ConsoleGlyphAt(text, i, &length);
      // Tabs stay as '\t' so that ExpandTabs can place them at their stops.
      glyphs.push_back(text[i] == '\t' ? U'\t' : glyph);
    }
    std::u32string shown = ExpandTabs(glyphs);
    // The text from the column `left_` on, measured in cells.
    size_t first = 0;
    // Whole glyphs ending at or before left_ are skipped; a glyph crossing left_ is drawn from
    // column 0.
    for (int column = 0; first < shown.size() && column + GlyphWidth(shown[first]) <= left_; ++first) {
      column += GlyphWidth(shown[first]);
    }
    if (first < shown.size()) canvas.Text(0, 1 + row, std::u32string_view(shown).substr(first), Color::kViewerText, w);
  }
  // Cursor position relative to the scrolled view, one row down for the status line.
  cursor_x_ = visual - left_;
  cursor_y_ = 1 + line_ - top_;
}

bool EditorWindow::Cursor(int* x, int* y) const {
  *x = cursor_x_;
  *y = cursor_y_;
  return true;
}

}  // namespace host
