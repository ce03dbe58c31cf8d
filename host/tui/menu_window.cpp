/*
 * Builds a pop-up menu from a MenuRequest and runs it key by key. The constructor parses each
 * item's hot key, may assign missing ones, picks the first current item and lays the window out.
 * Draw scrolls top_ so current_ stays visible. Handle turns keys into cursor moves or into
 * answer_, and returns true only once answer_ is set. Separators are never current, and current_
 * stays -1 only when no item is selectable.
 */
#include "host/tui/menu_window.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "host/tui/glyphs.h"

namespace host {

MenuWindow::MenuWindow(const MenuRequest& request, int screen_width, int screen_height) : request_(request) {
  bool automatic = (request.flags & FMENU_AUTOHIGHLIGHT) != 0;
  bool show_ampersand = (request.flags & FMENU_SHOWAMPERSAND) != 0;
  std::set<char32_t> used;
  for (const FarMenuItem& item : request_.items) {
    // Text is a fixed array, so strnlen stops at its size and an item with no terminator still
    // yields at most sizeof Text bytes.
    std::string text(item.Text, strnlen(item.Text, sizeof item.Text));
    HotText hot = ParseHotText(text, show_ampersand);
    // Glyphs claimed by explicit hot keys, so the automatic pass never gives two items the same
    // key.
    if (hot.hot >= 0) used.insert(HotGlyph(hot));
    texts_.push_back(hot);
  }
  if (automatic) {
    // Each item without a hot key gets the first letter or digit not taken yet.
    for (size_t i = 0; i < texts_.size(); ++i) {
      HotText& hot = texts_[i];
      if (hot.hot >= 0 || request_.items[i].Separator) continue;
      // k is a byte offset that steps by each glyph's length, so hot ends up as the byte offset of
      // the chosen glyph, not a glyph count.
      for (size_t k = 0, length = 1; k < hot.text.size(); k += length) {
        char32_t g = FoldGlyph(ConsoleGlyphAt(hot.text, k, &length));
        // Only folded glyphs in a–z, 0–9 or а–я qualify; blanks and punctuation are passed over.
        bool letter = (g >= U'a' && g <= U'z') || (g >= U'0' && g <= U'9') || (g >= U'а' && g <= U'я');
        if (letter && !used.count(g)) {
          hot.hot = static_cast<int>(k);
          used.insert(g);
          break;
        }
      }
    }
  }
  // The first item marked Selected wins unless it is a separator. Otherwise the first selectable
  // item is taken, and with none at all current_ stays -1.
  for (size_t i = 0; i < request_.items.size(); ++i) {
    if (request_.items[i].Selected && Selectable(static_cast<int>(i))) {
      current_ = static_cast<int>(i);
      break;
    }
  }
  if (current_ < 0) {
    for (size_t i = 0; i < request_.items.size(); ++i) {
      if (Selectable(static_cast<int>(i))) {
        current_ = static_cast<int>(i);
        break;
      }
    }
  }
  // Layout runs last because it scrolls top_ from current_.
  Layout(screen_width, screen_height);
}

bool MenuWindow::Selectable(int i) const {
  return i >= 0 && i < static_cast<int>(request_.items.size()) && !request_.items[i].Separator;
}

void MenuWindow::Layout(int screen_width, int screen_height) {
  int longest = 0;
  for (const HotText& t : texts_) longest = std::max<int>(longest, t.text.size());
  // Four columns of margin go around the widest of items, title and bottom, with at least 20. For
  // example, a 10-byte longest item and a 30-byte title give inner 34 and width 36 on an 80-column
  // screen.
  int inner = std::max({longest + 4, static_cast<int>(request_.title.size()) + 4,
                        static_cast<int>(request_.bottom.size()) + 4, 20});
  // Width is capped at four less than the screen, but never below 10 even on a tiny screen.
  width_ = std::min(inner + 2, std::max(screen_width - 4, 10));
  int count = static_cast<int>(request_.items.size());
  int max_rows = std::max(screen_height - 6, 1);
  if (request_.max_height > 0) max_rows = std::min(max_rows, request_.max_height);
  // The item count, capped by the screen height less six and by max_height when positive, and at
  // least one even for an empty menu.
  rows_ = std::max(1, std::min(count, max_rows));
  int height = rows_ + 2;
  x_ = request_.x >= 0 ? request_.x : (screen_width - width_) / 2;
  y_ = request_.y >= 0 ? request_.y : (screen_height - height) / 2;
  // Scrolls so that an initial current_ beyond the first page sits on the last visible row.
  if (current_ >= rows_) top_ = current_ - rows_ + 1;
}

void MenuWindow::Draw(Canvas& canvas) {
  int height = rows_ + 2;
  int x2 = x_ + width_ - 1, y2 = y_ + height - 1;
  canvas.Fill(x_, y_, width_, height, Color::kMenuText);
  canvas.Frame(x_, y_, x2, y2, Line::kDouble, Color::kMenuBox);
  canvas.Shadow(x_, y_, x2, y2);
  if (!request_.title.empty()) canvas.Title(x_, x2, y_, ConsoleGlyphs(" " + request_.title + " "), Color::kMenuBox);
  if (!request_.bottom.empty()) canvas.Title(x_, x2, y2, ConsoleGlyphs(" " + request_.bottom + " "), Color::kMenuBox);
  int count = static_cast<int>(request_.items.size());
  // Keeps the cursor in view after Move, Home or End changed current_ without touching top_.
  if (current_ >= 0) {
    if (current_ < top_) top_ = current_;
    if (current_ >= top_ + rows_) top_ = current_ - rows_ + 1;
  }
  for (int row = 0; row < rows_ && top_ + row < count; ++row) {
    int i = top_ + row;
    int y = y_ + 1 + row;
    const FarMenuItem& item = request_.items[i];
    if (item.Separator) {
      canvas.HorizontalLine(x_ + 1, x2 - 1, y, Line::kSingle, Color::kMenuBox);
      canvas.Set(x_, y, U'╟', Color::kMenuBox);
      canvas.Set(x2, y, U'╢', Color::kMenuBox);
      if (!texts_[i].text.empty()) canvas.Title(x_, x2, y, ConsoleGlyphs(" " + texts_[i].text + " "), Color::kMenuBox);
      continue;
    }
    bool cursor = i == current_;
    Color color = cursor ? Color::kMenuCursor : Color::kMenuText;
    Color hot = cursor ? Color::kMenuCursorHighlight : Color::kMenuHighlight;
    canvas.Fill(x_ + 1, y, width_ - 2, 1, color);
    if (item.Checked) {
      // A Checked of 1 draws a check mark; any other nonzero value is shown as its own console
      // byte.
      char32_t mark = item.Checked == 1 ? U'√' : ConsoleGlyph(static_cast<unsigned char>(item.Checked));
      canvas.Set(x_ + 1, y, mark, color);
    }
    DrawHotText(canvas, x_ + 3, y, texts_[i], color, hot, width_ - 5);
  }
  if (top_ > 0) canvas.Set(x2, y_ + 1, U'▲', Color::kMenuBox);
  if (top_ + rows_ < count) canvas.Set(x2, y2 - 1, U'▼', Color::kMenuBox);
}

void MenuWindow::Move(int delta, bool wrap) {
  int count = static_cast<int>(request_.items.size());
  if (count == 0 || current_ < 0) return;
  int step = delta > 0 ? 1 : -1;
  int moves = std::abs(delta);
  int position = current_;
  while (moves-- > 0) {
    int next = position + step;
    while (next >= 0 && next < count && !Selectable(next)) next += step;
    if (next < 0 || next >= count) {
      // Past either end, page moves (|delta| > 1) stop on the last selectable item reached, and
      // single steps wrap when allowed. Because current_ is selectable, the wrap scan below always
      // finds an item.
      if (!wrap || std::abs(delta) > 1) break;
      next = step > 0 ? 0 : count - 1;
      while (!Selectable(next)) next += step;
    }
    position = next;
  }
  current_ = position;
}

bool MenuWindow::Handle(const Key& key) {
  // Break keys first: the code is the virtual key with the control state above it.
  for (size_t b = 0; b < request_.break_keys.size(); ++b) {
    int code = request_.break_keys[b];
    // The low 16 bits of a break key's code are compared with the virtual key and the bits above
    // with the modifier state; both must match exactly.
    if (key.kind == Key::kPress && key.code == (code & 0xFFFF) &&
        key.mods == (static_cast<unsigned>(code) >> 16)) {
      answer_ = {current_, static_cast<int>(b)};
      return true;
    }
  }
  bool wrap = (request_.flags & FMENU_WRAPMODE) != 0;
  if (key.Is(VK_ESCAPE) || key.Is(VK_F10)) {
    answer_ = {-1, -1};
    return true;
  }
  if (key.Is(VK_RETURN)) {
    if (current_ < 0) return false;
    answer_ = {current_, -1};
    return true;
  }
  // Up and Down always wrap; only PgUp and PgDn obey FMENU_WRAPMODE, and they move one row less
  // than a page (at least one).
  if (key.Is(VK_UP)) Move(-1, true);
  else if (key.Is(VK_DOWN)) Move(1, true);
  else if (key.Is(VK_PRIOR)) Move(-(rows_ - 1 > 0 ? rows_ - 1 : 1), wrap);
  else if (key.Is(VK_NEXT)) Move(rows_ - 1 > 0 ? rows_ - 1 : 1, wrap);
  else if (key.Is(VK_HOME)) {
    current_ = -1;
    for (int i = 0; i < static_cast<int>(request_.items.size()) && current_ < 0; ++i) {
      if (Selectable(i)) current_ = i;
    }
  } else if (key.Is(VK_END)) {
    for (int i = static_cast<int>(request_.items.size()) - 1; i >= 0; --i) {
      if (Selectable(i)) {
        current_ = i;
        break;
      }
    }
  } else if (key.kind == Key::kPress && key.text != 0 && !(key.mods & PKF_CONTROL)) {
    char32_t wanted = FoldGlyph(key.text);
    for (size_t i = 0; i < texts_.size(); ++i) {
      if (Selectable(static_cast<int>(i)) && HotGlyph(texts_[i]) == wanted) {
        current_ = static_cast<int>(i);
        answer_ = {current_, -1};
        return true;
      }
    }
  }
  return false;
}

}  // namespace host
