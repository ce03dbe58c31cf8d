// Hot keys of menu items, buttons and labels: the character after "&" in a text is
// shown highlighted and chooses the item; "&&" is a literal "&".
#pragma once

#include <string>
#include <string_view>

#include "host/tui/canvas.h"

namespace host {

struct HotText {
  std::string text;     // the text without the marker (console bytes)
  int hot = -1;         // index of the highlighted character in text, -1 for none
};

HotText ParseHotText(std::string_view console, bool show_ampersand = false);
// The hot character in lower case (ASCII or Cyrillic), 0 for none.
char32_t HotGlyph(const HotText& text);
// Lower case of a character typed, for comparing with HotGlyph.
char32_t FoldGlyph(char32_t glyph);
// Draws the text with its hot character in `hot_color`; returns the cells written.
int DrawHotText(Canvas& canvas, int x, int y, const HotText& text, Color color, Color hot_color, int max_width = -1);

}  // namespace host
