// The quick view panel: the beginning of the file under the other panel's cursor,
// shown in place of a panel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/tui/canvas.h"

namespace host {

struct QuickView {
  std::string key;  // what is shown (panel, folder and name); empty for nothing yet
  std::u32string title;
  std::vector<std::u32string> lines;
};

// The first lines of a file's bytes as the panel shows them: UTF-8 or console text,
// tabs as spaces, other control bytes as dots.
std::vector<std::u32string> QuickViewLines(std::string_view bytes, int max_lines);
// How many bytes of a file the quick view reads at most.
inline constexpr size_t kQuickViewBytes = 64 * 1024;

void DrawQuickView(Canvas& canvas, int x, int y, int width, int height, const QuickView& view);

}  // namespace host
