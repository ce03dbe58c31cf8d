// The local panel's view: rows made once for the entries as read and ordered, the
// selection and the cursor brought up to date over them; the rows are due again exactly
// when the folder is read or sorted again.
#include <gtest/gtest.h>

#include "host/tui/local_panel.h"
#include "host/tui/local_view.h"
#include "tests/support/plugin_harness.h"

namespace host {
namespace {

using corvane_test::TempDir;
using corvane_test::WriteFile;

TEST(LocalViewTest, TheSelectionChangesOverTheSameRowsWhichAreDueAgainOnlyAfterReadingOrSorting) {
  TempDir dir;
  WriteFile(dir.File("b.msg"), "12345");
  WriteFile(dir.File("a.msg"), "123");
  LocalPanel panel;
  std::string error;
  ASSERT_TRUE(panel.Load(dir.path(), &error)) << error;
  PanelView view;
  FillLocalRows(panel, &view);
  UpdateLocalView(panel, &view);
  ASSERT_EQ(view.rows.size(), 3u);
  EXPECT_EQ(view.rows[1].name, U"a.msg");
  EXPECT_TRUE(view.summary.empty());

  const uint64_t layout = panel.layout_version();
  panel.Toggle(1);
  panel.Toggle(2);
  panel.SetCurrent(2);
  EXPECT_EQ(panel.layout_version(), layout) << "the selection and the cursor leave the rows as they are";
  UpdateLocalView(panel, &view);
  EXPECT_TRUE(view.rows[1].selected && view.rows[2].selected);
  EXPECT_EQ(view.summary, U"8 bytes in 2 selected items");
  EXPECT_EQ(view.current, 2);
  EXPECT_EQ(view.status.substr(0, 10), U"b.msg  5  ");
  panel.Toggle(1);
  UpdateLocalView(panel, &view);
  EXPECT_FALSE(view.rows[1].selected);
  EXPECT_EQ(view.summary, U"5 bytes in 1 selected item");

  PanelSort by_size;
  by_size.mode = SM_SIZE;
  panel.SetSort(by_size);
  EXPECT_NE(panel.layout_version(), layout) << "another order";
  const uint64_t sorted = panel.layout_version();
  WriteFile(dir.File("c.msg"), "1");
  ASSERT_TRUE(panel.Reload(&error));
  EXPECT_NE(panel.layout_version(), sorted) << "read again";
}

}  // namespace
}  // namespace host
