/*
 * Maps each drawing role to a foreground, a background and monochrome attributes. StyleOf then
 * reduces that entry to what the given ColorDepth can show. DepthOf picks the depth from what the
 * terminal reports and the NO_COLOR value, so each role ends up as a Style without curses types.
 */
#include "host/tui/palette.h"

namespace host {

namespace {

// The sixteen colours of a console, in the order of the curses colour numbers.
enum : short {
  kBlack, kRed, kGreen, kBrown, kBlue, kMagenta, kCyan, kGrey,
  kDarkGrey, kLightRed, kLightGreen, kYellow, kLightBlue, kLightMagenta, kLightCyan, kWhite
};

struct Entry {
  short foreground, background;
  unsigned monochrome;  // the attributes that stand for the colours without colour
};

// Bright foregrounds (8..15) become bold on eight-colour terminals. The monochrome
// column keeps the cursor, the selection and the focused control each distinct:
// the cursor is reverse, a selection bold and underlined, both together reverse
// and bold; the focused control of a dialog reverse.
Entry EntryOf(Color role) {
  switch (role) {
    case Color::kDefault: return {kGrey, kBlack, 0};
    case Color::kPanelText: return {kLightCyan, kBlue, 0};
    case Color::kPanelFrame: return {kLightCyan, kBlue, 0};
    case Color::kPanelFolder: return {kWhite, kBlue, kBold};
    case Color::kPanelSelected: return {kYellow, kBlue, kBold | kUnderline};
    case Color::kPanelCursor: return {kBlack, kCyan, kReverse};
    case Color::kPanelSelectedCursor: return {kYellow, kCyan, kReverse | kBold | kUnderline};
    case Color::kPanelColumnTitle: return {kYellow, kBlue, kBold};
    case Color::kPanelTitle: return {kLightCyan, kBlue, 0};
    case Color::kPanelActiveTitle: return {kBlack, kCyan, kReverse};
    case Color::kKeyNumber: return {kGrey, kBlack, 0};
    case Color::kKeyLabel: return {kBlack, kCyan, kReverse};
    case Color::kDialogText: return {kBlack, kGrey, 0};
    case Color::kDialogBox: return {kBlack, kGrey, 0};
    case Color::kDialogHighlight: return {kYellow, kGrey, kBold};
    case Color::kDialogEdit: return {kBlack, kCyan, kUnderline};
    case Color::kDialogEditSelected: return {kWhite, kBlack, kReverse | kBold};
    case Color::kDialogFocus: return {kBlack, kCyan, kReverse};
    case Color::kDialogFocusHighlight: return {kYellow, kCyan, kReverse | kBold};
    case Color::kDialogDisabled: return {kDarkGrey, kGrey, kDim};
    case Color::kWarningText: return {kWhite, kRed, kBold};
    case Color::kWarningBox: return {kWhite, kRed, kBold};
    case Color::kWarningFocus: return {kBlack, kGrey, kReverse};
    case Color::kWarningHighlight: return {kYellow, kRed, kBold | kUnderline};
    case Color::kMenuText: return {kWhite, kCyan, 0};
    case Color::kMenuBox: return {kWhite, kCyan, 0};
    case Color::kMenuHighlight: return {kYellow, kCyan, kBold};
    case Color::kMenuCursor: return {kWhite, kBlack, kReverse};
    case Color::kMenuCursorHighlight: return {kYellow, kBlack, kReverse | kBold};
    case Color::kViewerText: return {kLightCyan, kBlue, 0};
    case Color::kViewerStatus: return {kBlack, kCyan, kReverse};
    case Color::kHelpText: return {kBlack, kCyan, 0};
    case Color::kHelpTitle: return {kWhite, kCyan, kBold};
    case Color::kHelpBox: return {kBlack, kCyan, 0};
    case Color::kShadow: return {kDarkGrey, kBlack, kDim};
    // kCount is not a drawable role; it and any value outside the enum fall back to grey on black.
    case Color::kCount: break;
  }
  return {kGrey, kBlack, 0};
}

}  // namespace

ColorDepth DepthOf(bool has_colors, int colors, const char* no_color) {
  // A set, non-empty NO_COLOR overrides whatever the terminal reports.
  if (no_color != nullptr && no_color[0] != '\0') return ColorDepth::kMonochrome;
  // Fewer than eight colours cannot show the palette, so such terminals get attributes only.
  if (!has_colors || colors < 8) return ColorDepth::kMonochrome;
  return colors >= 16 ? ColorDepth::k16 : ColorDepth::k8;
}

Style StyleOf(Color role, ColorDepth depth) {
  Entry entry = EntryOf(role);
  Style style;
  switch (depth) {
    case ColorDepth::kMonochrome:
      // -1 leaves the terminal's own colours, so only the monochrome attributes tell roles apart.
      style.foreground = style.background = -1;
      style.attributes = entry.monochrome;
      break;
    case ColorDepth::k8:
      // Masking with 7 drops the bright bit, so kYellow (11) becomes 3 (kBrown), and the lost
      // brightness comes back as bold.
      style.foreground = static_cast<short>(entry.foreground & 7);
      style.background = static_cast<short>(entry.background & 7);
      style.attributes = entry.foreground >= 8 ? kBold : 0;
      break;
    case ColorDepth::k16:
      // All sixteen colours are available, so no attributes are added and the monochrome column
      // goes unused.
      style.foreground = entry.foreground;
      style.background = entry.background;
      break;
  }
  return style;
}

}  // namespace host
