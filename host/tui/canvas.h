// The screen as a grid of cells, drawn in memory and then shown on the terminal.
// Everything the host draws goes through a canvas, so that a saved screen is a copy
// and restoring it is exact, and so that drawing can be checked without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The roles of what is drawn; the terminal maps each to its colours.
enum class Color : uint8_t {
  kDefault,
  kPanelText,
  kPanelFrame,
  kPanelFolder,
  kPanelSelected,
  kPanelCursor,
  kPanelSelectedCursor,
  kPanelColumnTitle,
  kPanelTitle,
  kPanelActiveTitle,
  kKeyNumber,
  kKeyLabel,
  kDialogText,
  kDialogBox,
  kDialogHighlight,
  kDialogEdit,
  kDialogEditSelected,
  kDialogFocus,
  kDialogFocusHighlight,
  kDialogDisabled,
  kWarningText,
  kWarningBox,
  kWarningFocus,
  kWarningHighlight,
  kMenuText,
  kMenuBox,
  kMenuHighlight,
  kMenuCursor,
  kMenuCursorHighlight,
  kViewerText,
  kViewerStatus,
  kHelpText,
  kHelpTitle,
  kHelpBox,
  kShadow,
  kCount
};

// The right half of a wide character: the cell to its left draws both.
inline constexpr char32_t kWideTail = 0;

struct Cell {
  char32_t glyph = U' ';
  Color color = Color::kDefault;
  char32_t mark = 0;  // a combining mark drawn over the glyph, or 0
  bool operator==(const Cell& other) const {
    return glyph == other.glyph && color == other.color && mark == other.mark;
  }
};

enum class Line { kSingle, kDouble };

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height) { Resize(width, height); }

  int width() const { return width_; }
  int height() const { return height_; }
  // Keeps what fits; new cells are blank.
  void Resize(int width, int height);
  const Cell& at(int x, int y) const { return cells_[y * width_ + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  void Set(int x, int y, char32_t glyph, Color color);
  void Fill(int x, int y, int width, int height, Color color, char32_t glyph = U' ');
  // Text cut at `max_width` cells (or the canvas edge); returns the cells written. A
  // wide character takes two cells and is left out rather than cut in half; a
  // combining mark joins the cell before it.
  int Text(int x, int y, std::u32string_view text, Color color, int max_width = -1);
  int ConsoleText(int x, int y, std::string_view console, Color color, int max_width = -1);
  int Utf8Text(int x, int y, std::string_view utf8, Color color, int max_width = -1);
  void Frame(int x1, int y1, int x2, int y2, Line line, Color color);
  void HorizontalLine(int x1, int x2, int y, Line line, Color color);
  // A frame's title, centred in its top line between x1 and x2.
  void Title(int x1, int x2, int y, std::u32string_view title, Color color);
  // A shadow: the cells below and right of a box keep their text, drawn dim.
  void Shadow(int x1, int y1, int x2, int y2);

  // Row y as UTF-8, for tests and diagnostics.
  std::string Row(int y) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Cell> cells_;
};

// Glyphs of frame lines.
struct FrameGlyphs {
  char32_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};
const FrameGlyphs& GlyphsOf(Line line);

// Cuts text to width cells (measured as the terminal shows them), marking the cut
// with "…" at the start or end.
std::u32string FitLeft(std::u32string_view text, int width);   // keeps the end
std::u32string FitRight(std::u32string_view text, int width);  // keeps the start

}  // namespace host
