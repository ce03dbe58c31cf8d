// Menus and message boxes without a terminal: hot keys, selected and checked items,
// break keys, wrapping of long lines, buttons.
#include <cstring>

#include <gtest/gtest.h>

#include "host/tui/menu_window.h"
#include "host/tui/message_box.h"

namespace host {
namespace {

// Zero-initialises the item and copies at most sizeof Text - 1 bytes, so the text stays
// NUL-terminated and anything longer is cut.
FarMenuItem MenuItem(const char* text, int selected = 0, int checked = 0, int separator = 0) {
  FarMenuItem item{};
  std::strncpy(item.Text, text, sizeof item.Text - 1);
  item.Selected = selected;
  item.Checked = checked;
  item.Separator = separator;
  return item;
}

// The tests rely on this layout: item 1 ("&Work") is both selected and checked, item 2 is a
// separator, and items 0 and 3 both start with H.
MenuRequest Request(uint32_t flags = 0) {
  MenuRequest request;
  request.flags = flags;
  request.title = "Mailboxes";
  request.items = {MenuItem("Home"), MenuItem("&Work", 1, 1), MenuItem("", 0, 0, 1), MenuItem("Holiday")};
  return request;
}

TEST(MenuWindowTest, StartsOnTheSelectedItemAndSkipsSeparators) {
  MenuWindow menu(Request(), 80, 25);
  EXPECT_EQ(menu.current(), 1);
  // From item 1, the cursor skips the separator at 2 and lands on 3.
  menu.Handle(Key::Press(VK_DOWN));
  EXPECT_EQ(menu.current(), 3);
  // Item 3 is the last one, so moving down from it goes back to item 0.
  menu.Handle(Key::Press(VK_DOWN));
  EXPECT_EQ(menu.current(), 0) << "the cursor wraps";
  EXPECT_TRUE(menu.Handle(Key::Press(VK_RETURN)));
  EXPECT_EQ(menu.answer().item, 0);
  // A break_index of -1 means the menu closed on Return and not on a break key.
  EXPECT_EQ(menu.answer().break_index, -1);
  Canvas canvas(80, 25);
  // A fresh menu is used because the first one has already moved its cursor and been answered.
  MenuWindow drawn(Request(), 80, 25);
  drawn.Draw(canvas);
  // Item 1 is expected two rows below the window's top. Its check mark is drawn before the text,
  // and the & hot-key marker is not shown.
  std::string row = canvas.Row(drawn.y() + 2);
  EXPECT_NE(row.find("√ Work"), std::string::npos) << row;
}

TEST(MenuWindowTest, HotKeysGivenOrAssignedChooseAtOnce) {
  {
    MenuWindow menu(Request(), 80, 25);
    // Without FMENU_AUTOHIGHLIGHT only a hot key marked with & chooses an item. Home has none, so
    // 'h' is not taken, while 'w' chooses "&Work".
    EXPECT_FALSE(menu.Handle(Key::Press('H', 0, U'h'))) << "no hot key without auto-highlight";
    EXPECT_TRUE(menu.Handle(Key::Press('W', 0, U'w')));
    EXPECT_EQ(menu.answer().item, 1);
  }
  MenuWindow menu(Request(FMENU_AUTOHIGHLIGHT), 80, 25);
  // hot is the position within the item's text of its assigned hot key.
  EXPECT_EQ(menu.item_text(0).hot, 0);  // H
  EXPECT_EQ(menu.item_text(3).hot, 1) << "Holiday gets o, the H being taken";
  // The key is given with Shift and an upper-case 'O' and still chooses Holiday, so hot keys match
  // without regard to case.
  EXPECT_TRUE(menu.Handle(Key::Press('O', PKF_SHIFT, U'O')));
  EXPECT_EQ(menu.answer().item, 3);
}

TEST(MenuWindowTest, BreakKeysCloseWithTheirIndexAndTheCurrentItem) {
  MenuRequest request = Request();
  // Each break key holds the key code in its low bits and the modifiers shifted 16 bits left, so
  // the entry at index 2 matches only Shift+F8.
  request.break_keys = {VK_SPACE, VK_F4, VK_F8 | (PKF_SHIFT << 16)};
  MenuWindow menu(request, 80, 25);
  EXPECT_FALSE(menu.Handle(Key::Press(VK_F8))) << "F8 alone is no break key here";
  EXPECT_TRUE(menu.Handle(Key::Press(VK_F8, PKF_SHIFT)));
  // The answer carries the current item (still the selected item 1) together with the position of
  // the matched break key in break_keys.
  EXPECT_EQ(menu.answer().item, 1);
  EXPECT_EQ(menu.answer().break_index, 2);
  MenuWindow spaced(request, 80, 25);
  EXPECT_TRUE(spaced.Handle(Key::Press(VK_SPACE, 0, U' ')));
  EXPECT_EQ(spaced.answer().break_index, 0);
  MenuWindow escaped(request, 80, 25);
  EXPECT_TRUE(escaped.Handle(Key::Press(VK_ESCAPE)));
  // Escape closes the menu with no item, which is reported as -1.
  EXPECT_EQ(escaped.answer().item, -1);
}

TEST(MenuWindowTest, ALongMenuScrollsWithinTheScreen) {
  MenuRequest request;
  // 100 items with item 90 selected, far more than the 25-row screen can hold.
  for (int i = 0; i < 100; ++i) request.items.push_back(MenuItem(("Entry " + std::to_string(i)).c_str(), i == 90));
  MenuWindow menu(request, 80, 25);
  EXPECT_EQ(menu.visible_rows(), 19);
  Canvas canvas(80, 25);
  menu.Draw(canvas);
  std::string screen;
  for (int y = 0; y < 25; ++y) screen += canvas.Row(y);
  EXPECT_NE(screen.find("Entry 90"), std::string::npos);
  // The trailing blank keeps "Entry 10" to "Entry 19" from matching; the scroll that shows item 90
  // puts the top entries out of view.
  EXPECT_EQ(screen.find("Entry 1 "), std::string::npos);
}

TEST(MessageBoxTest, LongLinesWrapAndButtonsChooseByKeys) {
  MessageRequest request;
  request.flags = FMSG_WARNING;
  std::string reply = "-ERR";
  for (int i = 0; i < 30; ++i) reply += " word" + std::to_string(i);
  // The first text is the title and a "\x01" line is a separator. With buttons set to 2, the last
  // two texts become the buttons.
  request.texts = {"Error", reply, "\x01", "Retry later", "&Yes", "&No"};
  request.buttons = 2;
  MessageBox box(request, 80, 25);
  ASSERT_GE(box.lines().size(), 4u);
  // The long reply is wrapped so that no line on the 80-column screen is longer than 70.
  for (const std::string& line : box.lines()) EXPECT_LE(line.size(), 70u);
  EXPECT_EQ(box.lines()[0].substr(0, 4), "-ERR");
  // 'n' is the hot key of "&No", so the result is the button's index, 1.
  EXPECT_TRUE(box.Handle(Key::Press('N', 0, U'n')));
  EXPECT_EQ(box.result(), 1);
  MessageBox tabbed(request, 80, 25);
  // Tab moves the focus from the first button to the second, and Return then answers with the
  // focused button.
  tabbed.Handle(Key::Press(VK_TAB));
  EXPECT_TRUE(tabbed.Handle(Key::Press(VK_RETURN)));
  EXPECT_EQ(tabbed.result(), 1);
  Canvas canvas(80, 25);
  tabbed.Draw(canvas);
  // With FMSG_WARNING, the body text is drawn in the warning colours.
  EXPECT_EQ(canvas.at(tabbed.x() + 5, tabbed.y() + 2).color, Color::kWarningText);
  std::string rows;
  for (int y = 0; y < 25; ++y) rows += canvas.Row(y) + "\n";
  EXPECT_NE(rows.find("╟──"), std::string::npos) << "a line of \\x01 is a separator";
  EXPECT_NE(rows.find("[ Yes ] [ No ]"), std::string::npos) << rows;
}

TEST(WrapTextTest, CutsAtBlanksOrInsideOverlongWords) {
  EXPECT_EQ(WrapText("one two three", 8), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(WrapText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // Empty text still gives one empty line, not an empty vector.
  EXPECT_EQ(WrapText("", 4), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace host
