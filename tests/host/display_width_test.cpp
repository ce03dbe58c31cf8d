#include "host/tui/display_width.h"

#include <gtest/gtest.h>

#include "host/tui/canvas.h"
#include "host/tui/glyphs.h"
#include "host/tui/line_editor.h"
#include "platform/code_page.h"
#include "tests/support/code_page_scope.h"

namespace host {
namespace {

using corvane_test::ScopedCodePage;

TEST(DisplayWidthTest, WideTakesTwoCellsCombiningNone) {
  struct Case {
    std::u32string text;
    int width;
  } cases[] = {
      {U"abc", 3}, {U"Привет", 6}, {U"你好", 4}, {U"한국", 4}, {U"😀", 2}, {U"e\u0301", 1}, {U"ｱ", 1}, {U"Ａ", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width);
}

TEST(DisplayWidthTest, TheCanvasPlacesWideAndCombiningCharacters) {
  Canvas canvas(10, 1);
  EXPECT_EQ(canvas.Utf8Text(0, 0, "你好e\u0301x", Color::kDefault), 6);
  EXPECT_EQ(canvas.Row(0), "你好e\u0301x    ");
  // A wide character that does not fit whole is left out, not cut.
  Canvas narrow(10, 1);
  EXPECT_EQ(narrow.Utf8Text(0, 0, "a你好", Color::kDefault, 4), 3);
  EXPECT_EQ(narrow.Row(0), "a你       ");
}

TEST(DisplayWidthTest, FittingCountsCells) {
  EXPECT_EQ(FitRight(U"你好世界", 5), U"你好…");
  EXPECT_EQ(FitLeft(U"你好世界", 5), U"…世界");
  EXPECT_EQ(FitRight(U"abc", 5), U"abc");
}

TEST(DisplayWidthTest, TheLineEditorTypesAndErasesWholeCharacters) {
  const ScopedCodePage utf8(platform::kUtf8CodePage);
  LineEditor editor("", 5);
  for (char32_t g : {U'П', U'р', U'и'}) editor.Handle(Key::Press(0, 0, g));
  // The capacity counts bytes: the third two-byte letter does not fit and is not typed.
  EXPECT_EQ(editor.text(), "Пр");
  editor.Handle(Key::Press(VK_BACK));
  EXPECT_EQ(editor.text(), "П");
  editor.Handle(Key::Press(0, 0, U'😀'));
  EXPECT_EQ(editor.text(), "П");  // four more bytes do not fit in five
  editor.Handle(Key::Press(0, 0, U'a'));
  editor.Handle(Key::Press(VK_LEFT));
  editor.Handle(Key::Press(VK_LEFT));
  editor.Handle(Key::Press(VK_DELETE));
  EXPECT_EQ(editor.text(), "a");
}

}  // namespace
}  // namespace host
