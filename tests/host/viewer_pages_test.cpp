// A file made of pages is viewed a page at a time: a plugin writes a message read for
// a person, then its raw text, and Tab shows the other.
#include <gtest/gtest.h>

#include "host/tui/key.h"
#include "host/tui/viewer_window.h"

namespace host {
namespace {

TEST(ViewerPages, FormFeedLinesSeparatePagesAndTabCyclesThem) {
  EXPECT_EQ(SplitPages("From: a\n\nHello\n\f\nFrom: a\r\n\r\nHello\r\n"),
            (std::vector<std::string>{"From: a\n\nHello\n", "From: a\r\n\r\nHello\r\n"}));
  EXPECT_EQ(SplitPages("one\r\n\f\r\ntwo"), (std::vector<std::string>{"one\r\n", "two"}));
  // A form feed inside a line, or a file without one, is one page.
  EXPECT_EQ(SplitPages("a\fb\n").size(), 1u);
  EXPECT_EQ(SplitPages("").size(), 1u);

  ViewerWindow viewer("message", "Привет\n\f\nraw bytes\n");
  EXPECT_EQ(viewer.page_count(), 2);
  EXPECT_EQ(viewer.page(), 0);
  EXPECT_FALSE(viewer.Handle(Key::Press(VK_TAB)));
  EXPECT_EQ(viewer.page(), 1);
  viewer.Handle(Key::Press(VK_TAB));
  EXPECT_EQ(viewer.page(), 0);
  // Tab does not close the viewer; Esc does.
  EXPECT_TRUE(viewer.Handle(Key::Press(VK_ESCAPE)));
}

}  // namespace
}  // namespace host
