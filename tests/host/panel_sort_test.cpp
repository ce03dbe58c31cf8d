// The order of panels: names with their numbers in order, each sort mode both ways
// round with ".." and folders kept first, the keys that change it, and the order a
// side keeps in the registry.
#include "host/tui/panel_sort.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/plugin_harness.h"

namespace host {
namespace {

// Takes the items by value and sorts that copy with SortLess, then returns just the names in their
// new order.
std::vector<std::string> Sorted(std::vector<SortItem> items, const PanelSort& sort) {
  std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) { return SortLess(a, b, sort); });
  std::vector<std::string> names;
  for (const SortItem& item : items) names.emplace_back(item.name);
  return names;
}

TEST(PanelSortTest, NamesCompareWithTheirNumbersInOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"2", "10", -1},         {"00002.MSG", "00010.MSG", -1}, {"msg9.eml", "msg10.eml", -1},
      {"a.txt", "B.txt", -1},  {"007", "7", -1},              {"7", "007", 1},
      {"x", "x1", -1},         {"99999999999999999999", "100000000000000000000", -1},
      {"same", "same", 0},     {"File", "file", -1},           {"a10b2", "a10b10", -1},
  };
  for (const Case& c : cases) {
    // CompareNames returns any magnitude, so only its sign is compared. The cases show that equal
    // numbers with more leading zeros come first, that digit runs longer than 64 bits still
    // compare by value, and that a case-only difference puts upper case first.
    int got = CompareNames(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
  // A message listing by name reads in order.
  std::vector<SortItem> messages;
  const char* names[] = {"10.MSG", "2.MSG", "1.MSG", "11.MSG", "20.MSG", ".."};
  // A SortItem holds the name, the folder flag, the time, the size and the original position; ".."
  // is the only folder here.
  for (int i = 0; i < 6; ++i) messages.push_back({names[i], names[i] == std::string(".."), -1, 0, i});
  // A default-constructed PanelSort sorts by name ascending, so ".." comes first and 2.MSG comes
  // before 10.MSG.
  EXPECT_EQ(Sorted(messages, {}), (std::vector<std::string>{"..", "1.MSG", "2.MSG", "10.MSG", "11.MSG", "20.MSG"}));
}

TEST(PanelSortTest, EachModeBothWaysRoundKeepsDotsAndFoldersFirst) {
  // The third field is the time and the fourth the size: b.txt is the newest (300), and a.zip is
  // the largest (50).
  std::vector<SortItem> items = {
      {"b.txt", false, 300, 5, 0}, {"sub", true, 100, 0, 1},   {"a.zip", false, 100, 50, 2},
      {"..", true, -1, 0, 3},      {"c.doc", false, 200, 7, 4},
  };
  struct Case {
    PanelSort sort;
    std::vector<std::string> expected;
  } cases[] = {
      {{SM_NAME, false}, {"..", "sub", "a.zip", "b.txt", "c.doc"}},
      {{SM_NAME, true}, {"..", "sub", "c.doc", "b.txt", "a.zip"}},
      {{SM_EXT, false}, {"..", "sub", "c.doc", "b.txt", "a.zip"}},
      {{SM_MTIME, false}, {"..", "sub", "b.txt", "c.doc", "a.zip"}},  // newest first
      {{SM_MTIME, true}, {"..", "sub", "a.zip", "c.doc", "b.txt"}},
      {{SM_SIZE, false}, {"..", "sub", "a.zip", "c.doc", "b.txt"}},   // largest first
      {{SM_UNSORTED, false}, {"..", "sub", "b.txt", "a.zip", "c.doc"}},
      {{SM_UNSORTED, true}, {"..", "sub", "c.doc", "a.zip", "b.txt"}},
  };
  // In every mode and either direction, ".." comes first, then the folder, and only the files are
  // reordered. By extension, doc < txt < zip. Unsorted keeps the original positions 0, 2, 4 of the
  // files, and reversing it gives 4, 2, 0.
  for (const Case& c : cases) {
    EXPECT_EQ(Sorted(items, c.sort), c.expected) << "mode " << c.sort.mode << " reverse " << c.sort.reverse;
  }
}

TEST(PanelSortTest, CtrlKeysChooseTheModeAndTheSameKeyTurnsItRound) {
  PanelSort sort;
  // The current order and the result may be the same object.
  ASSERT_TRUE(SortForKey(VK_F5, sort, &sort));
  EXPECT_EQ(sort, (PanelSort{SM_MTIME, false}));
  ASSERT_TRUE(SortForKey(VK_F5, sort, &sort));
  EXPECT_EQ(sort, (PanelSort{SM_MTIME, true}));
  ASSERT_TRUE(SortForKey(VK_F6, sort, &sort));
  EXPECT_EQ(sort, (PanelSort{SM_SIZE, false})) << "another mode starts its own way round";
  // F9 is no sort key, so the call returns false and leaves the order unchanged.
  EXPECT_FALSE(SortForKey(VK_F9, sort, &sort));
  EXPECT_EQ(sort, (PanelSort{SM_SIZE, false}));
}

TEST(PanelSortTest, EachSideKeepsItsOrderInTheRegistry) {
  corvane_test::TempDir dir;
  // Every registry call in this test goes to a fresh file in the temporary folder.
  setenv("CORVANE_REGISTRY", dir.File("registry.db").c_str(), 1);
  PanelSort sort;
  EXPECT_FALSE(LoadPanelSort(0, &sort)) << "nothing kept yet";
  // Saving for side 1 gives side 0 no order.
  SavePanelSort(1, {SM_EXT, true});
  EXPECT_FALSE(LoadPanelSort(0, &sort));
  ASSERT_TRUE(LoadPanelSort(1, &sort));
  EXPECT_EQ(sort, (PanelSort{SM_EXT, true}));
  SavePanelSort(1, {99, false});  // an order this host does not know is not taken
  // Mode 99 replaced the valid order stored before, so side 1 now loads nothing.
  EXPECT_FALSE(LoadPanelSort(1, &sort));
}

}  // namespace
}  // namespace host
