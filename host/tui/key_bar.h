// The key bar at the bottom of the screen: F1 to F12 with their labels for one group
// of modifiers, the host's own labels replaced or hidden where the plugin panel asks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/tui/canvas.h"

namespace host {

// Groups in the order of the plugin interface's key bar: plain, Ctrl, Alt, Shift,
// Ctrl+Shift, Alt+Shift, Ctrl+Alt.
inline constexpr int kKeyBarGroups = 7;
using KeyLabels = std::array<std::string, 12>;  // UTF-8

const char* KeyBarGroupName(int group);  // "", "Ctrl", "Alt", "Shift", ...

// The labels shown: the host's, each replaced by the plugin's (console bytes) where it
// gives one; an empty text of the plugin hides the label.
KeyLabels MergeKeyLabels(const KeyLabels& host_labels, const std::array<std::optional<std::string>, 12>& plugin_labels);

void DrawKeyBar(Canvas& canvas, int y, int group, const KeyLabels& labels);
// The cells after each key's number, in `width` cells with the numbers.
std::vector<int> KeyLabelWidths(const KeyLabels& labels, int slots, int width);

}  // namespace host
