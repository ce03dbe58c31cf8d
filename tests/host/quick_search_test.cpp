// Quick search: the first name from the cursor on that starts with the typed text.
#include "host/tui/quick_search.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(QuickSearchTest, FindsFromTheCursorOnWithoutCaseAndRoundAgain) {
  std::vector<std::u32string> names = {U"..", U"Inbox", U"notes.md", U"Новое", U"note2", U"archive"};
  struct Case {
    std::u32string prefix;
    int from;
    int found;
  } cases[] = {
      {U"no", 0, 2},   {U"NO", 3, 4},     {U"no", 5, 2},  // round again from the end
      {U"нов", 0, 3},  {U"inb", 0, 1},    {U"x", 0, -1},
      {U".", 0, -1},   {U"", 0, -1},       {U"a", 99, 5},  // a cursor out of range starts at the top
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindByPrefix(names, c.prefix, c.from), c.found) << c.from;
  }
}

}  // namespace
}  // namespace host
