// Dialogs without a terminal: items drawn at their coordinates, focus and Tab order,
// radio groups, Enter and Esc, fixed-width and password fields, written-back items and
// histories.
#include "host/tui/dialog_window.h"

#include <cstring>

#include <gtest/gtest.h>

#include "host/tui/history.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/code_page_scope.h"

namespace host {
namespace {

// The {} initialisation zeroes every field, including Y2. Copying at most sizeof Data - 1 bytes
// keeps the last byte zero, so a long text is cut but stays terminated.
FarDialogItem Item(int type, int x1, int y1, int x2, const char* text, uint32_t flags = 0) {
  FarDialogItem item{};
  item.Type = type;
  item.X1 = x1;
  item.Y1 = y1;
  item.X2 = x2;
  item.Flags = flags;
  std::strncpy(item.Data, text, sizeof item.Data - 1);
  return item;
}

// The charset page of the settings: two radio groups with edits between them.
struct CharsetDialog {
  // Items 1 to 3 form one radio group started by DIF_GROUP and ended by the edit at 4; items 5 and
  // 6 form a second group, ended by the fixed edit at 7.
  FarDialogItem items[12] = {
      Item(DI_DOUBLEBOX, 3, 1, 45, "Character sets"),
      Item(DI_RADIOBUTTON, 6, 3, 0, "Console", DIF_GROUP),
      Item(DI_RADIOBUTTON, 6, 4, 0, "koi8-r"),
      Item(DI_RADIOBUTTON, 6, 5, 0, ""),
      Item(DI_EDIT, 10, 5, 30, "iso-8859-5"),
      Item(DI_RADIOBUTTON, 30, 3, 0, "koi8-r", DIF_GROUP),
      Item(DI_RADIOBUTTON, 30, 4, 0, "Windows-1251"),
      Item(DI_FIXEDIT, 20, 7, 20, "3"),
      Item(DI_PSWEDIT, 22, 7, 30, "secret"),
      Item(DI_CHECKBOX, 6, 8, 0, "Use it"),
      Item(DI_BUTTON, 3, 10, 0, "OK"),
      Item(DI_BUTTON, 11, 10, 0, "Cancel", DIF_NOBRACKETS),
  };
  // Chooses the first button of each group, focuses item 1 and makes OK (10) the default.
  CharsetDialog() {
    items[1].Param.Selected = 1;
    items[1].Focus = 1;
    items[5].Param.Selected = 1;
    items[10].DefaultButton = 1;
  }
  // The window is given a pointer to `items`, so the tests read what it wrote back directly from
  // d.items.
  DialogRequest Request() {
    DialogRequest request;
    request.x2 = 49;
    request.y2 = 12;
    request.items = items;
    request.count = 12;
    return request;
  }
};

// A key press that carries only a character, with no virtual key and no modifiers.
Key Text(char32_t c) { return Key::Press(0, 0, c); }

// The glyphs of n cells from (x, y).
std::u32string Cells(const Canvas& canvas, int x, int y, int n) {
  std::u32string cells;
  for (int i = 0; i < n; ++i) cells.push_back(canvas.at(x + i, y).glyph);
  return cells;
}

TEST(DialogWindowTest, ItemsAreDrawnAtTheirCoordinatesInsideTheCentredDialog) {
  CharsetDialog d;
  DialogWindow window(d.Request(), 80, 25);
  // 80 - 49 = 31 and 31 / 2 = 15 in integer division; likewise 25 - 12 = 13 gives 6.
  ASSERT_EQ(window.x(), 15);  // (80 - 49) / 2
  ASSERT_EQ(window.y(), 6);   // (25 - 12) / 2
  Canvas canvas(80, 25);
  window.Draw(canvas);
  EXPECT_EQ(Cells(canvas, 15 + 3, 6 + 1, 1), U"╔");
  EXPECT_EQ(Cells(canvas, 15 + 45, 6 + 1, 1), U"╗");
  // Sixteen cells starting at column 16 sit halfway between the frame corners at columns 3 and 45.
  EXPECT_EQ(Cells(canvas, 15 + 16, 6 + 1, 16), U" Character sets ") << "centred in the frame";
  EXPECT_EQ(Cells(canvas, 15 + 6, 6 + 3, 11), U"(•) Console");
  EXPECT_EQ(Cells(canvas, 15 + 6, 6 + 5, 4), U"( ) ") << "a radio button without text";
  EXPECT_EQ(Cells(canvas, 15 + 10, 6 + 5, 10), U"iso-8859-5");
  EXPECT_EQ(Cells(canvas, 15 + 20, 6 + 7, 1), U"3");
  EXPECT_EQ(Cells(canvas, 15 + 22, 6 + 7, 7), U"****** ") << "a password shows stars";
  EXPECT_EQ(Cells(canvas, 15 + 6, 6 + 8, 10), U"[ ] Use it");
  EXPECT_EQ(Cells(canvas, 15 + 3, 6 + 10, 6), U"{ OK }") << "the default button";
  EXPECT_EQ(Cells(canvas, 15 + 11, 6 + 10, 7), U"Cancel ") << "no brackets";
  int x = 0, y = 0;
  ASSERT_TRUE(window.Cursor(&x, &y));
  // Column 7 is the mark inside "(•)", one cell right of the button's X1 at 6.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(15 + 7, 6 + 3)) << "the cursor on the focused radio button's mark";
  window.Relayout(100, 40);  // the terminal was resized
  // (100 - 49) / 2 = 25 and (40 - 12) / 2 = 14.
  EXPECT_EQ(std::make_pair(window.x(), window.y()), std::make_pair(25, 14));
}

// A prompt as plugins build it: buttons below the box, a label longer than the box.
TEST(DialogWindowTest, TheWholeRectangleIsPaintedLabelsStopAtTheBorderAndFocusShows) {
  FarDialogItem items[4] = {
      Item(DI_DOUBLEBOX, 3, 1, 30, "Filter"),
      Item(DI_TEXT, 5, 3, 0, "Select messages with a header line matching this:"),
      Item(DI_EDIT, 5, 4, 28, "*"),
      Item(DI_BUTTON, 3, 7, 0, "OK"),
  };
  // The box ends at row 6, so the OK button at row 7 lies outside it; the label is longer than the
  // box is wide.
  items[0].Y2 = 6;
  items[2].Focus = 1;
  DialogRequest request;
  request.x2 = 34;
  request.y2 = 9;
  request.items = items;
  request.count = 4;
  DialogWindow window(request, 80, 25);
  Canvas canvas(80, 25);
  canvas.Fill(0, 0, 80, 25, Color::kPanelText);
  window.Draw(canvas);
  int x = window.x(), y = window.y();
  // Every cell of the 34 by 9 request must be repainted, including those outside the box.
  for (int row = 0; row < 9; ++row) {
    for (int column = 0; column < 34; ++column) {
      EXPECT_NE(canvas.at(x + column, y + row).color, Color::kPanelText) << "cell " << column << "," << row;
    }
  }
  EXPECT_EQ(Cells(canvas, x + 3, y + 7, 6), U"[ OK ]") << "the button below the box, on the dialog's ground";
  // Column 30 is the box's right edge, where the label is cut.
  EXPECT_EQ(Cells(canvas, x + 30, y + 3, 2), U"║ ") << "the label stops at the border";
  EXPECT_EQ(Cells(canvas, x + 5, y + 3, 6), U"Select");
  // Tab to the button: the text cursor goes with the focus, not hidden.
  window.Handle(Key::Press(VK_TAB));
  window.Draw(canvas);
  int cx = 0, cy = 0;
  ASSERT_TRUE(window.Cursor(&cx, &cy));
  EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(x + 5, y + 7));
  EXPECT_EQ(canvas.at(x + 3, y + 7).color, Color::kDialogFocus);
}

TEST(DialogWindowTest, TabWalksTheFocusableItemsAndSpaceChoosesWithinAGroup) {
  CharsetDialog d;
  DialogWindow window(d.Request(), 80, 25);
  EXPECT_EQ(window.focus(), 1);
  std::vector<int> order;
  for (int i = 0; i < 11; ++i) {
    window.Handle(Key::Press(VK_TAB));
    order.push_back(window.focus());
  }
  // Eleven Tabs from item 1 pass through 2 to 11 and wrap back to 1; item 0, the box, is never
  // focused.
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1})) << "boxes and texts are skipped";
  EXPECT_EQ(window.RadioGroup(3), std::make_pair(1, 3)) << "a group ends at an item of another type";
  EXPECT_EQ(window.RadioGroup(6), std::make_pair(5, 6));
  // Focus is back on 1 after the loop, so two Tabs land on item 3.
  window.Handle(Key::Press(VK_TAB));
  window.Handle(Key::Press(VK_TAB));  // item 3
  window.Handle(Key::Press(VK_SPACE, 0, U' '));
  EXPECT_EQ(d.items[3].Param.Selected, 1);
  EXPECT_EQ(d.items[1].Param.Selected, 0);
  EXPECT_EQ(d.items[5].Param.Selected, 1) << "the other group keeps its choice";
  window.Handle(Key::Press(VK_TAB, PKF_SHIFT));
  EXPECT_EQ(window.focus(), 2);
}

TEST(DialogWindowTest, EnterClosesWithTheButtonOrTheDefaultAndEscGivesMinusOne) {
  {
    CharsetDialog d;
    DialogWindow window(d.Request(), 80, 25);
    EXPECT_TRUE(window.Handle(Key::Press(VK_RETURN)));
    EXPECT_EQ(window.result(), 10) << "Enter on a radio button: the default button";
  }
  {
    CharsetDialog d;
    DialogWindow window(d.Request(), 80, 25);
    // Ten Tabs from item 1 reach item 11, the Cancel button.
    for (int i = 0; i < 10; ++i) window.Handle(Key::Press(VK_TAB));
    ASSERT_EQ(window.focus(), 11);
    EXPECT_TRUE(window.Handle(Key::Press(VK_RETURN)));
    EXPECT_EQ(window.result(), 11) << "Enter on a button: that button";
  }
  {
    CharsetDialog d;
    d.items[10].DefaultButton = 0;
    DialogWindow window(d.Request(), 80, 25);
    // With no default button, one Tab moves focus to item 2 and Enter returns that index.
    window.Handle(Key::Press(VK_TAB));
    EXPECT_TRUE(window.Handle(Key::Press(VK_RETURN)));
    EXPECT_EQ(window.result(), 2) << "without a default button: the focused item";
  }
  {
    CharsetDialog d;
    DialogWindow window(d.Request(), 80, 25);
    EXPECT_TRUE(window.Handle(Key::Press(VK_ESCAPE)));
    EXPECT_EQ(window.result(), -1);
  }
}

TEST(DialogWindowTest, EditsAreWrittenBackFixedFieldsKeepTheirWidth) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  CharsetDialog d;
  DialogWindow window(d.Request(), 80, 25);
  for (int i = 0; i < 3; ++i) window.Handle(Key::Press(VK_TAB));  // item 4
  // Ctrl+Y empties item 4 before the new text is typed in.
  window.Handle(Key::Press('Y', PKF_CONTROL));
  for (char32_t c : std::u32string(U"кои8-у")) window.Handle(Text(c));
  for (int i = 0; i < 3; ++i) window.Handle(Key::Press(VK_TAB));  // item 7, one cell wide
  // The field is one cell wide (X1 = X2 = 20), so it keeps only the last character typed: "3"
  // becomes "9" and then "5".
  window.Handle(Text(U'9'));
  window.Handle(Text(U'5'));
  window.Handle(Key::Press(VK_TAB));
  // Backspace in the password field removes the last character of "secret".
  window.Handle(Key::Press(VK_BACK));
  window.Handle(Key::Press(VK_ESCAPE));
  // Esc too leaves the edited texts in the items; the plugin looks at the result.
  EXPECT_STREQ(d.items[4].Data, "\xAA\xAE\xA8" "8-\xE3");  // "кои8-у" in CP866
  EXPECT_STREQ(d.items[7].Data, "5");
  EXPECT_STREQ(d.items[8].Data, "secre");
}

TEST(DialogWindowTest, AConfirmedHistoryFieldIsRememberedAndOffered) {
  corvane_test::TempDir dir;
  // Points the registry at a temporary file, so the history written here is kept out of any real
  // registry.
  setenv("CORVANE_REGISTRY", dir.File("registry.db").c_str(), 1);
  History history;
  FarDialogItem items[2] = {Item(DI_EDIT, 2, 1, 30, "first", DIF_HISTORY), Item(DI_BUTTON, 2, 3, 0, "OK")};
  items[0].Param.History = "Subject";
  items[1].DefaultButton = 1;
  DialogRequest request;
  request.x2 = 34;
  request.y2 = 5;
  request.items = items;
  request.count = 2;
  std::vector<std::string> offered;
  // Records the entries offered in the drop-down and picks the one at index 1.
  auto chooser = [&](const std::vector<std::string>& entries, int, int) {
    offered = entries;
    return 1;
  };
  {
    DialogWindow window(request, 80, 25, &history, chooser);
    window.Handle(Key::Press(VK_RETURN));
  }
  // The first window wrote "first" back into the item; this sets the starting text for the next
  // windows.
  std::strcpy(items[0].Data, "second");
  {
    DialogWindow window(request, 80, 25, &history, chooser);
    window.Handle(Key::Press(VK_ESCAPE));  // cancelled: not remembered
  }
  {
    DialogWindow window(request, 80, 25, &history, chooser);
    window.Handle(Key::Press(VK_RETURN));
  }
  {
    DialogWindow window(request, 80, 25, &history, chooser);
    // Ctrl+Down opens the drop-down. It offers the newest confirmed entry first, and index 1
    // brings "first" back into the field.
    window.Handle(Key::Press(VK_DOWN, PKF_CONTROL));
    window.Handle(Key::Press(VK_RETURN));
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"second", "first"}));
  EXPECT_STREQ(items[0].Data, "first") << "the entry chosen from the drop-down";
  EXPECT_EQ(history.Entries("Subject"), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace host
