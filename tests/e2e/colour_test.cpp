// Colours read back from the terminal under tmux: the cursor, a selected file, the
// cursor on a selected file and the focused button of a question each look different
// from their neighbours, on a colour terminal, an eight-colour one, a monochrome one
// and with NO_COLOR.
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/tmux_session.h"

namespace corvane_test {
namespace {

struct Terminal {
  const char* name;
  const char* environment;  // put before the program on the command line
  bool colour;
};

class ColourTest : public ::testing::TestWithParam<Terminal> {
 protected:
  std::string Folder() const { return env.dir.File("files"); }
  HostEnvironment env;
};

TEST_P(ColourTest, CursorSelectionAndFocusedButtonAreEachDistinct) {
  std::filesystem::create_directories(Folder());
  for (const char* name : {"alpha.txt", "bravo.txt", "charlie.txt", "delta.txt"}) WriteFile(Folder() + "/" + name, "x\n");
  TmuxSession s(env, std::string("env ") + GetParam().environment + " " + CorvaneProgram() + " --plugin " +
                         FakePluginLibrary() + " --no-panel " + Folder() + " " + Folder());
  ASSERT_TRUE(s.WaitFor("1Help"));
  // alpha selected with Insert, the cursor then on bravo; charlie is a plain row.
  s.Keys({"Down", "Insert"});
  ASSERT_TRUE(s.WaitFor("1 selected item"));
  std::string selected = s.StyleOf("alpha.txt"), cursor = s.StyleOf("bravo.txt"), plain = s.StyleOf("charlie.txt");
  s.Keys({"Up"});
  ASSERT_TRUE(s.WaitFor("alpha.txt  2"));  // the status line follows the cursor
  std::string selected_cursor = s.StyleOf("alpha.txt");
  EXPECT_EQ(s.StyleOf("bravo.txt"), plain) << "the cursor left bravo";
  const std::string looks[] = {plain, cursor, selected, selected_cursor};
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(looks[a], looks[b]) << "looks " << a << " and " << b;
  }
  if (GetParam().colour) {
    EXPECT_NE(plain.find("bg=4"), std::string::npos) << "a blue panel: " << plain;
  } else {
    EXPECT_EQ(plain.find("bg="), plain.find("bg=default")) << "no colour: " << plain;
    EXPECT_EQ(cursor.find("fg=default bg=default"), 0u) << cursor;
  }

  // The focused button of the quit question, then the other one after Tab.
  s.Keys({"F10"});
  ASSERT_TRUE(s.WaitFor("Do you want to quit Corvane?"));
  std::string yes_focused = s.StyleOf("[ Yes ]"), no_plain = s.StyleOf("[ No ]");
  EXPECT_NE(yes_focused, no_plain);
  s.Keys({"Tab"});
  ASSERT_TRUE(s.WaitFor("[ No ]"));
  for (int tries = 0; tries < 100 && s.StyleOf("[ No ]") == no_plain; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(s.StyleOf("[ No ]"), yes_focused) << "the focus look moved with the focus";
  EXPECT_EQ(s.StyleOf("[ Yes ]"), no_plain);
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Do you want to quit Corvane?"));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ColourTest,
                         ::testing::Values(Terminal{"tmux256", "TERM=tmux-256color", true},
                                           Terminal{"eight", "TERM=screen", true},
                                           Terminal{"vt100", "TERM=vt100", false},
                                           Terminal{"nocolor", "TERM=tmux-256color NO_COLOR=1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane_test
