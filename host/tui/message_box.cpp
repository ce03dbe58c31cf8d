/*
 * Builds a message box from a MessageRequest. The first text is the title, the last `buttons`
 * texts are buttons, and every text between is split at line breaks and wrapped into lines_. The
 * constructor sizes the box and Relayout centres it. Draw paints frame, lines and a centred button
 * row, and Handle moves focus_ or sets result_, returning true only when the box should close.
 */
#include "host/tui/message_box.h"

#include <algorithm>

#include "host/tui/glyphs.h"

namespace host {

std::vector<std::string> WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  if (width < 1) width = 1;
  std::string rest = text;
  while (static_cast<int>(rest.size()) > width) {
    // rfind from position width finds the last blank that leaves at most width bytes; with none,
    // or only one at the start, the cut is hard at width. For example, "hello world" at width 8
    // cuts at 5, giving "hello" and then "world" once the blank is dropped.
    size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  }
  // The remainder is always pushed, so empty text gives one empty line.
  lines.push_back(rest);
  return lines;
}

MessageBox::MessageBox(const MessageRequest& request, int screen_width, int screen_height)
    : help_(request.help), warning_(request.flags & FMSG_WARNING), left_align_(request.flags & FMSG_LEFTALIGN) {
  // A button count above the number of texts is clamped, so texts that are all buttons leave
  // text_end 0 and no title. For example, {"T", "line", "Ok", "Cancel"} with 2 buttons gives title
  // T, one line, and buttons Ok and Cancel.
  int buttons = std::clamp(request.buttons, 0, static_cast<int>(request.texts.size()));
  int text_end = static_cast<int>(request.texts.size()) - buttons;
  if (!request.texts.empty() && text_end > 0) title_ = request.texts[0];
  int room = std::max(screen_width - 10, 10);
  for (int i = 1; i < text_end; ++i) {
    // A text may hold several lines of its own.
    std::string text = request.texts[i];
    size_t start = 0;
    for (;;) {
      size_t end = text.find('\n', start);
      std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      // The separator marker is kept whole rather than wrapped.
      if (piece == "\x01") lines_.push_back(piece);
      else for (std::string& line : WrapText(piece, room)) lines_.push_back(std::move(line));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (int i = text_end; i < static_cast<int>(request.texts.size()); ++i) {
    buttons_.push_back(ParseHotText(request.texts[i]));
  }
  int inner = static_cast<int>(title_.size()) + 2;
  for (const std::string& line : lines_) inner = std::max<int>(inner, line.size());
  int buttons_width = 0;
  // Each button takes its text plus four for the brackets and blanks, plus one for the gap after
  // it.
  for (const HotText& b : buttons_) buttons_width += static_cast<int>(b.text.size()) + 4 + 1;
  inner = std::max(inner, buttons_width);
  // Ten columns go to margins and frame on both sides, and text starts five in. The box is at
  // least 30 wide but no wider than the screen, itself taken as at least 10.
  width_ = std::min(std::max(inner + 10, 30), std::max(screen_width, 10));
  // Four rows of margin and frame go around the lines, plus one for a button row.
  height_ = static_cast<int>(lines_.size()) + 4 + (buttons_.empty() ? 0 : 1);
  height_ = std::min(height_, std::max(screen_height, 5));
  Relayout(screen_width, screen_height);
}

void MessageBox::Relayout(int screen_width, int screen_height) {
  x_ = std::max(0, (screen_width - width_) / 2);
  y_ = std::max(0, (screen_height - height_) / 2);
}

void MessageBox::Draw(Canvas& canvas) {
  Color text = warning_ ? Color::kWarningText : Color::kDialogText;
  Color box = warning_ ? Color::kWarningBox : Color::kDialogBox;
  Color focus = warning_ ? Color::kWarningFocus : Color::kDialogFocus;
  int x2 = x_ + width_ - 1, y2 = y_ + height_ - 1;
  canvas.Fill(x_, y_, width_, height_, text);
  canvas.Shadow(x_, y_, x2, y2);
  canvas.Frame(x_ + 3, y_ + 1, x2 - 3, y2 - 1, Line::kDouble, box);
  if (!title_.empty()) canvas.Title(x_ + 3, x2 - 3, y_ + 1, ConsoleGlyphs(" " + title_ + " "), box);
  int inner = width_ - 10;
  for (size_t i = 0; i < lines_.size(); ++i) {
    int y = y_ + 2 + static_cast<int>(i);
    if (y >= y2 - 1) break;
    const std::string& line = lines_[i];
    if (line == "\x01") {
      canvas.HorizontalLine(x_ + 4, x2 - 4, y, Line::kSingle, box);
      canvas.Set(x_ + 3, y, U'╟', box);
      canvas.Set(x2 - 3, y, U'╢', box);
      continue;
    }
    int x = left_align_ ? x_ + 5 : x_ + 5 + (inner - static_cast<int>(line.size())) / 2;
    canvas.ConsoleText(std::max(x, x_ + 5), y, line, text, inner);
  }
  if (buttons_.empty()) return;
  int total = 0;
  for (const HotText& b : buttons_) total += static_cast<int>(b.text.size()) + 4 + 1;
  total -= 1;
  int x = x_ + (width_ - total) / 2;
  int y = y2 - 2;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // The hot offset moves two bytes right to match the "[ " prefix.
    HotText shown{"[ " + buttons_[i].text + " ]", buttons_[i].hot < 0 ? -1 : buttons_[i].hot + 2};
    bool focused = static_cast<int>(i) == focus_;
    Color hot = warning_ ? (focused ? Color::kWarningFocus : Color::kWarningHighlight)
                         : (focused ? Color::kDialogFocusHighlight : Color::kDialogHighlight);
    x += DrawHotText(canvas, x, y, shown, focused ? focus : text, hot);
    x += 1;
  }
}

bool MessageBox::Handle(const Key& key) {
  int count = static_cast<int>(buttons_.size());
  // Escape and F10 close with -1 even when there are no buttons; a box without buttons ignores
  // every other key.
  if (key.Is(VK_ESCAPE) || key.Is(VK_F10)) {
    result_ = -1;
    return true;
  }
  if (count == 0) return false;
  if (key.Is(VK_RETURN) || key.Is(VK_SPACE)) {
    result_ = focus_;
    return true;
  }
  // Focus wraps round: with three buttons, Tab on the last one returns to the first.
  if (key.Is(VK_TAB) || key.Is(VK_RIGHT) || key.Is(VK_DOWN)) focus_ = (focus_ + 1) % count;
  else if (key.Is(VK_TAB, PKF_SHIFT) || key.Is(VK_LEFT) || key.Is(VK_UP)) focus_ = (focus_ + count - 1) % count;
  else if (key.kind == Key::kPress && key.text != 0) {
    char32_t wanted = FoldGlyph(key.text);
    for (int i = 0; i < count; ++i) {
      if (HotGlyph(buttons_[i]) == wanted) {
        result_ = i;
        return true;
      }
    }
  }
  return false;
}

}  // namespace host
