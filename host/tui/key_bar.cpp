#include "host/tui/key_bar.h"

#include <algorithm>

#include "host/tui/glyphs.h"
#include "platform/code_page.h"

namespace host {

const char* KeyBarGroupName(int group) {
  static const char* names[] = {"", "Ctrl", "Alt", "Shift", "CtrlShift", "AltShift", "CtrlAlt"};
  return group >= 0 && group < kKeyBarGroups ? names[group] : "";
}

KeyLabels MergeKeyLabels(const KeyLabels& host_labels, const std::array<std::optional<std::string>, 12>& plugin_labels) {
  KeyLabels merged = host_labels;
  for (int k = 0; k < 12; ++k) {
    if (plugin_labels[k].has_value()) merged[k] = platform::ConsoleToUtf8(*plugin_labels[k]);
  }
  return merged;
}

void DrawKeyBar(Canvas& canvas, int y, int group, const KeyLabels& labels) {
  int width = canvas.width();
  canvas.Fill(0, y, width, 1, Color::kKeyNumber);
  int x = 0;
  std::string prefix = KeyBarGroupName(group);
  if (!prefix.empty()) {
    canvas.Utf8Text(0, y, prefix, Color::kKeyNumber);
    x = static_cast<int>(prefix.size());
  }
  int slots = width - x >= 72 ? 12 : 10;
  std::vector<int> widths = KeyLabelWidths(labels, slots, width - x);
  for (int k = 0; k < slots && x < width; ++k) {
    std::string number = std::to_string(k + 1);
    canvas.Utf8Text(x, y, number, Color::kKeyNumber);
    x += static_cast<int>(number.size());
    canvas.Fill(x, y, widths[k], 1, Color::kKeyLabel);
    // The last cell of a label stays blank, so that the next number never runs into it.
    canvas.Text(x, y, DecodeUtf8(labels[k]), Color::kKeyLabel, std::max(0, widths[k] - 1));
    x += widths[k];
  }
}

std::vector<int> KeyLabelWidths(const KeyLabels& labels, int slots, int width) {
  int digits = 0;
  for (int k = 0; k < slots; ++k) digits += k >= 9 ? 2 : 1;
  int room = std::max(0, width - digits);
  // Each label asks for its text and a blank; what is left is shared evenly, and
  // when too little is left the longest labels give up cells first.
  std::vector<int> widths(slots);
  int total = 0;
  for (int k = 0; k < slots; ++k) {
    widths[k] = static_cast<int>(DecodeUtf8(labels[k]).size()) + 1;
    total += widths[k];
  }
  while (total > room) {
    int longest = static_cast<int>(std::max_element(widths.begin(), widths.end()) - widths.begin());
    if (widths[longest] <= 1) break;
    --widths[longest];
    --total;
  }
  int spare = std::max(0, room - total);
  for (int k = 0; k < slots; ++k) widths[k] += spare / slots + (k < spare % slots ? 1 : 0);
  return widths;
}

}  // namespace host
