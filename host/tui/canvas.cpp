/*
 * Keeps a grid of cells in row-major order, each holding a glyph, a color and one combining mark.
 * Set is the clipped primitive that most drawing goes through; Text handles display widths, so a
 * wide glyph fills two cells and the second holds kWideTail. Frame, Title and Shadow build on
 * these, and Row turns a row back into UTF-8, skipping tails and restoring marks. FitLeft and
 * FitRight shorten text to a display width with an ellipsis.
 */
#include "host/tui/canvas.h"

#include <algorithm>

#include "host/tui/display_width.h"
#include "host/tui/glyphs.h"

namespace host {

const FrameGlyphs& GlyphsOf(Line line) {
  static const FrameGlyphs single{U'─', U'│', U'┌', U'┐', U'└', U'┘'};
  static const FrameGlyphs twin{U'═', U'║', U'╔', U'╗', U'╚', U'╝'};
  return line == Line::kSingle ? single : twin;
}

void Canvas::Resize(int width, int height) {
  // Negative sizes become 0. The overlapping top-left area is copied, and new cells keep their
  // defaults.
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<Cell> cells(static_cast<size_t>(width) * height);
  for (int y = 0; y < std::min(height, height_); ++y) {
    for (int x = 0; x < std::min(width, width_); ++x) cells[y * width + x] = at(x, y);
  }
  cells_ = std::move(cells);
  width_ = width;
  height_ = height;
}

void Canvas::Set(int x, int y, char32_t glyph, Color color) {
  // Writing a cell also clears its combining mark.
  if (Inside(x, y)) cells_[y * width_ + x] = {glyph, color, 0};
}

void Canvas::Fill(int x, int y, int width, int height, Color color, char32_t glyph) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) Set(column, row, glyph, color);
  }
}

int Canvas::Text(int x, int y, std::u32string_view text, Color color, int max_width) {
  int column = 0;
  for (char32_t glyph : text) {
    const int cells = GlyphWidth(glyph);
    // A zero-width glyph becomes the mark of the cell before it, replacing any earlier mark; one
    // at the very start is dropped.
    if (cells == 0) {
      if (column > 0 && Inside(x + column - 1, y)) cells_[y * width_ + x + column - 1].mark = glyph;
      continue;
    }
    // A negative max_width means no limit. A wide glyph that would cross the limit ends the text
    // instead of being split. The return value counts columns even where they fall off the canvas.
    if (max_width >= 0 && column + cells > max_width) break;
    Set(x + column, y, glyph, color);
    if (cells == 2) Set(x + column + 1, y, kWideTail, color);
    column += cells;
  }
  return column;
}

int Canvas::ConsoleText(int x, int y, std::string_view console, Color color, int max_width) {
  return Text(x, y, ConsoleGlyphs(console), color, max_width);
}

int Canvas::Utf8Text(int x, int y, std::string_view utf8, Color color, int max_width) {
  return Text(x, y, DecodeUtf8(utf8), color, max_width);
}

void Canvas::Frame(int x1, int y1, int x2, int y2, Line line, Color color) {
  const FrameGlyphs& g = GlyphsOf(line);
  for (int x = x1 + 1; x < x2; ++x) {
    Set(x, y1, g.horizontal, color);
    Set(x, y2, g.horizontal, color);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    Set(x1, y, g.vertical, color);
    Set(x2, y, g.vertical, color);
  }
  // The corners are drawn last, over the edge lines.
  Set(x1, y1, g.top_left, color);
  Set(x2, y1, g.top_right, color);
  Set(x1, y2, g.bottom_left, color);
  Set(x2, y2, g.bottom_right, color);
}

void Canvas::HorizontalLine(int x1, int x2, int y, Line line, Color color) {
  for (int x = x1; x <= x2; ++x) Set(x, y, GlyphsOf(line).horizontal, color);
}

void Canvas::Title(int x1, int x2, int y, std::u32string_view title, Color color) {
  if (title.empty()) return;
  int room = x2 - x1 - 1;
  if (room <= 0) return;
  std::u32string shown = FitRight(title, room);
  // The title is centred between the two frame corners: for x1 0, x2 11 and a 6-wide title, the
  // room is 10 and it starts at 1 + (10 - 6) / 2 = 3.
  int x = x1 + 1 + (room - DisplayWidth(shown)) / 2;
  Text(x, y, shown, color);
}

void Canvas::Shadow(int x1, int y1, int x2, int y2) {
  // The shadow recolors two columns to the right, from y1+1 to y2+1, and one row below, from x1+2
  // to x2+2; the glyphs stay as they are.
  for (int y = y1 + 1; y <= y2 + 1; ++y) {
    for (int x = x2 + 1; x <= x2 + 2; ++x) {
      if (Inside(x, y)) cells_[y * width_ + x].color = Color::kShadow;
    }
  }
  for (int x = x1 + 2; x <= x2 + 2; ++x) {
    if (Inside(x, y2 + 1)) cells_[(y2 + 1) * width_ + x].color = Color::kShadow;
  }
}

std::string Canvas::Row(int y) const {
  std::u32string row;
  for (int x = 0; x < width_; ++x) {
    const Cell& cell = at(x, y);
    if (cell.glyph == kWideTail) continue;
    row.push_back(cell.glyph);
    if (cell.mark != 0) row.push_back(cell.mark);
  }
  return EncodeUtf8(row);
}

// Keeps the end: "abcdef" at width 4 becomes "…def".
std::u32string FitLeft(std::u32string_view text, int width) {
  if (width <= 0) return {};
  if (DisplayWidth(text) <= width) return std::u32string(text);
  // Keep the end: walk back while the characters still fit beside the "…".
  size_t start = text.size();
  int used = 0;
  while (start > 0 && used + GlyphWidth(text[start - 1]) <= width - 1) used += GlyphWidth(text[--start]);
  return U"…" + std::u32string(text.substr(start));
}

// Keeps the start: "abcdef" at width 4 becomes "abc…".
std::u32string FitRight(std::u32string_view text, int width) {
  if (width <= 0) return {};
  if (DisplayWidth(text) <= width) return std::u32string(text);
  size_t end = 0;
  int used = 0;
  while (end < text.size() && used + GlyphWidth(text[end]) <= width - 1) used += GlyphWidth(text[end++]);
  // Combining marks after the last kept character stay with it.
  while (end < text.size() && GlyphWidth(text[end]) == 0) ++end;
  return std::u32string(text.substr(0, end)) + U"…";
}

}  // namespace host
