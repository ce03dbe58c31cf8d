// The palette: the roles a user must tell apart look different on every kind of
// terminal, and NO_COLOR gives the monochrome look.
#include "host/tui/palette.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(PaletteTest, TheDepthFollowsTheTerminalAndNoColor) {
  EXPECT_EQ(DepthOf(false, 0, nullptr), ColorDepth::kMonochrome);
  EXPECT_EQ(DepthOf(true, 8, nullptr), ColorDepth::k8);
  EXPECT_EQ(DepthOf(true, 16, nullptr), ColorDepth::k16);
  EXPECT_EQ(DepthOf(true, 256, nullptr), ColorDepth::k16);
  EXPECT_EQ(DepthOf(true, 256, "1"), ColorDepth::kMonochrome);
  // An empty NO_COLOR does not count.
  EXPECT_EQ(DepthOf(true, 256, ""), ColorDepth::k16);
}

TEST(PaletteTest, RolesAUserMustTellApartLookDifferentAtEveryDepth) {
  const std::pair<Color, Color> apart[] = {
      {Color::kPanelText, Color::kPanelCursor},
      {Color::kPanelText, Color::kPanelSelected},
      {Color::kPanelSelected, Color::kPanelCursor},
      {Color::kPanelSelectedCursor, Color::kPanelCursor},
      {Color::kPanelSelectedCursor, Color::kPanelSelected},
      {Color::kDialogText, Color::kDialogFocus},
      {Color::kDialogEdit, Color::kDialogEditSelected},
      {Color::kWarningText, Color::kWarningFocus},
      {Color::kMenuText, Color::kMenuCursor},
      {Color::kKeyNumber, Color::kKeyLabel},
      {Color::kPanelTitle, Color::kPanelActiveTitle},
  };
  for (ColorDepth depth : {ColorDepth::kMonochrome, ColorDepth::k8, ColorDepth::k16}) {
    for (auto [a, b] : apart) {
      EXPECT_NE(StyleOf(a, depth), StyleOf(b, depth))
          << "depth " << static_cast<int>(depth) << ": roles " << static_cast<int>(a) << " and " << static_cast<int>(b);
    }
  }
}

TEST(PaletteTest, EightColoursShowBrightColoursAsBoldAndMonochromeUsesNoColour) {
  Style eight = StyleOf(Color::kPanelSelected, ColorDepth::k8);
  EXPECT_LT(eight.foreground, 8);
  EXPECT_LT(eight.background, 8);
  EXPECT_TRUE(eight.attributes & kBold);
  Style sixteen = StyleOf(Color::kPanelSelected, ColorDepth::k16);
  EXPECT_GE(sixteen.foreground, 8);
  EXPECT_EQ(sixteen.attributes, 0u);
  Style mono = StyleOf(Color::kPanelCursor, ColorDepth::kMonochrome);
  EXPECT_EQ(mono.foreground, -1);
  EXPECT_TRUE(mono.attributes & kReverse);
  // Panels and dialogs differ in colour: a dialog is never drawn in panel colours.
  EXPECT_NE(StyleOf(Color::kDialogText, ColorDepth::k8).background, StyleOf(Color::kPanelText, ColorDepth::k8).background);
}

}  // namespace
}  // namespace host
