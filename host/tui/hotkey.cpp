/*
 * Splits a label on its "&" markers, finds the marked character and draws it in its own colour
 * over the plain text. Positions are console byte offsets; ConsoleGlyphAt turns an offset into a
 * character, and DisplayWidth of the text before it gives its cell.
 */
#include "host/tui/hotkey.h"

#include "host/tui/display_width.h"
#include "host/tui/glyphs.h"

namespace host {

HotText ParseHotText(std::string_view console, bool show_ampersand) {
  HotText out;
  if (show_ampersand) {
    out.text = std::string(console);
    return out;
  }
  for (size_t i = 0; i < console.size(); ++i) {
    // Only the first single "&" marks a character, and later ones are dropped; a final "&" stays
    // as text, and "&&x" gives "&x" with nothing marked.
    if (console[i] == '&' && i + 1 < console.size()) {
      if (console[i + 1] == '&') {
        out.text += '&';
        ++i;
        continue;
      }
      if (out.hot < 0) out.hot = static_cast<int>(out.text.size());
      continue;
    }
    out.text += console[i];
  }
  return out;
}

char32_t FoldGlyph(char32_t g) {
  if (g >= U'A' && g <= U'Z') return g + 32;
  if (g >= U'А' && g <= U'Я') return g + 32;
  if (g == U'Ё') return U'ё';
  return g;
}

char32_t HotGlyph(const HotText& text) {
  if (text.hot < 0 || text.hot >= static_cast<int>(text.text.size())) return 0;
  size_t length;
  return FoldGlyph(ConsoleGlyphAt(text.text, static_cast<size_t>(text.hot), &length));
}

int DrawHotText(Canvas& canvas, int x, int y, const HotText& text, Color color, Color hot_color, int max_width) {
  int written = canvas.ConsoleText(x, y, text.text, color, max_width);
  if (text.hot < 0 || text.hot >= static_cast<int>(text.text.size())) return written;
  // The hot character's cell: the width of what stands before it.
  const int column = DisplayWidth(ConsoleGlyphs(std::string_view(text.text).substr(0, static_cast<size_t>(text.hot))));
  size_t length;
  const char32_t glyph = ConsoleGlyphAt(text.text, static_cast<size_t>(text.hot), &length);
  // The hot character is redrawn only when it fits wholly within the cells the plain text filled,
  // so a clipped label shows no stray highlight.
  if (column + GlyphWidth(glyph) <= written) canvas.Text(x + column, y, std::u32string(1, glyph), hot_color);
  return written;
}

}  // namespace host
