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
  int digits = 0;
  for (int k = 0; k < slots; ++k) digits += k >= 9 ? 2 : 1;
  int room = std::max(0, width - x - digits);
  int base = room / slots, extra = room % slots;
  for (int k = 0; k < slots && x < width; ++k) {
    std::string number = std::to_string(k + 1);
    int label_width = base + (k < extra ? 1 : 0);
    canvas.Utf8Text(x, y, number, Color::kKeyNumber);
    x += static_cast<int>(number.size());
    canvas.Fill(x, y, label_width, 1, Color::kKeyLabel);
    canvas.Text(x, y, DecodeUtf8(labels[k]), Color::kKeyLabel, label_width);
    x += label_width;
  }
}

}  // namespace host
