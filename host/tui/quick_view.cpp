/*
 * Turns the first bytes of a file into display lines and draws them in a double frame titled with
 * what is shown.
 */
#include "host/tui/quick_view.h"

#include "host/tui/glyphs.h"
#include "host/tui/text_file.h"

namespace host {

std::vector<std::u32string> QuickViewLines(std::string_view bytes, int max_lines) {
  std::u32string text = ConsoleGlyphs(DecodeText(bytes).console);
  std::vector<std::u32string> lines(1);
  for (char32_t c : text) {
    if (c == U'\n') {
      // A newline that would start a line past max_lines ends the reading, and the rest of the
      // text is dropped.
      if (static_cast<int>(lines.size()) >= max_lines) break;
      lines.emplace_back();
    } else if (c == U'\r') {
      continue;
    } else if (c == U'\t') {
      // A tab pads to the next multiple of 8: a line of 3 characters gets 5 spaces.
      lines.back().append(8 - lines.back().size() % 8, U' ');
    } else {
      lines.back().push_back(c < U' ' || c == 0x7F ? U'.' : c);
    }
  }
  return lines;
}

void DrawQuickView(Canvas& canvas, int x, int y, int width, int height, const QuickView& view) {
  // Below this size no frame with a row inside fits, so nothing is drawn.
  if (width < 4 || height < 3) return;
  int x2 = x + width - 1, y2 = y + height - 1;
  canvas.Fill(x, y, width, height, Color::kPanelText);
  canvas.Frame(x, y, x2, y2, Line::kDouble, Color::kPanelFrame);
  canvas.Title(x, x2, y, U" Quick view " + (view.title.empty() ? U"" : U"- " + view.title + U" "),
               Color::kPanelTitle);
  // Lines beyond the inner height are not drawn, and each line is cut to the inner width.
  for (int row = 0; row < height - 2 && row < static_cast<int>(view.lines.size()); ++row) {
    canvas.Text(x + 1, y + 1 + row, view.lines[row], Color::kPanelText, width - 2);
  }
}

}  // namespace host
