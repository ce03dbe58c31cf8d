// The colours of each role drawn on the screen, for the kind of terminal at hand: the
// blue panels and grey dialogs of two-panel managers on colour terminals, reverse and
// bold on monochrome ones (or when NO_COLOR asks for no colour).
#pragma once

#include "host/tui/canvas.h"

namespace host {

enum class ColorDepth { kMonochrome, k8, k16 };

// Attributes as bits, independent of curses.
inline constexpr unsigned kBold = 1, kReverse = 2, kUnderline = 4, kDim = 8;

struct Style {
  short foreground = 7, background = 0;  // 0..15 (8..15 only with ColorDepth::k16); -1 none
  unsigned attributes = 0;
  bool operator==(const Style& other) const = default;
};

// What a terminal with `colors` colours can show; `no_color` is the NO_COLOR
// variable (colour is off when it is set and not empty).
ColorDepth DepthOf(bool has_colors, int colors, const char* no_color);

Style StyleOf(Color role, ColorDepth depth);

}  // namespace host
