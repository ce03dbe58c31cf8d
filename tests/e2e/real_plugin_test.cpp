// The program as a newcomer starts it: the built plugin found beside the program,
// linked into a fresh plugin folder, its language file read, its mail panel open on the
// right, its entries in the disks menu, help on F1, and the settings registry it
// writes to.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/tmux_session.h"

namespace corvane_test {
namespace {

namespace fs = std::filesystem;

TEST(RealPluginTest, StartsWithThePluginLinkedAndOffersItInTheMenus) {
  HostEnvironment env;
  fs::create_directories(env.dir.File("work"));
  TmuxSession s(env, CorvaneProgram() + " " + env.dir.File("work"));
  ASSERT_TRUE(s.WaitFor("1Help"));
  // The mail panel opens on the right, at its root of (no) mailbox accounts.
  ASSERT_TRUE(s.WaitFor("Corvane"));
  EXPECT_GE(s.ColumnOf("Corvane"), 50) << s.Screen();
  EXPECT_NE(s.LineWith("Mailbox").find("Server"), std::string::npos) << s.Screen();
  // No mailbox yet: the empty panel says which key makes one.
  EXPECT_TRUE(s.WaitFor("Nothing here yet"));
  EXPECT_NE(s.LineWith("Shift+F4").find("NewBox"), std::string::npos) << s.Screen();
  std::string link = env.plugin_folder() + "/corvane.so";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path(std::string(CORVANE_BINARY_DIR) + "/corvane.so"));
  // The disks menu offers the plugin with the text of its language file.
  s.Keys({"M-F2"});
  ASSERT_TRUE(s.WaitFor("Right panel"));
  EXPECT_NE(s.LineWith("Corvane mail").find("1"), std::string::npos) << s.Screen();
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Right panel"));
  s.Keys({"F11"});
  ASSERT_TRUE(s.WaitFor("Plugins"));
  EXPECT_NE(s.Screen().find("Corvane mail"), std::string::npos);
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Plugins"));
  // F1 explains what to do next: the plugin's own help on its panel (active at start),
  // the host's help on the file panel.
  s.Keys({"F1"});
  ASSERT_TRUE(s.WaitFor("Corvane - mail in a file panel"));
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Corvane - mail in a file panel"));
  s.Keys({"Tab", "F1"});
  ASSERT_TRUE(s.WaitFor("First steps"));
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("First steps"));
  ASSERT_TRUE(s.QuitWithF10());
  EXPECT_EQ(ReadFile(s.error_file()), "");
}

TEST(RealPluginTest, ASettingsPageConfirmedChangesTheDisksMenuAndTheRegistry) {
  HostEnvironment env;
  fs::create_directories(env.dir.File("work"));
  TmuxSession s(env, CorvaneProgram() + " " + env.dir.File("work"));
  ASSERT_TRUE(s.WaitFor("1Help"));
  s.Keys({"F9"});
  ASSERT_TRUE(s.WaitFor("Panel view"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("[x] Add to the disks menu"));
  s.Keys({"Space"});
  ASSERT_TRUE(s.WaitFor("[ ] Add to the disks menu"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForGone("Add to the disks menu"));
  ASSERT_TRUE(s.WaitFor("Panel view"));
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Panel view"));
  s.Keys({"M-F1"});
  ASSERT_TRUE(s.WaitFor("Left panel"));
  EXPECT_EQ(s.Screen().find("Corvane mail"), std::string::npos) << "the plugin left the disks menu";
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Left panel"));
  // corvane reg reads what the page stored.
  TmuxSession reg(env, CorvaneProgram() + " reg get Software/Corvane/Plugins/Corvane/Common AddToDisksMenu");
  ASSERT_TRUE(reg.WaitFor("CORVANE-EXITED=0"));
  EXPECT_NE(reg.Screen().find("dword:0"), std::string::npos) << reg.Screen();
}

TEST(RealPluginTest, AMissingLibraryIsReportedBeforeTheScreenChanges) {
  HostEnvironment env;
  TmuxSession s(env, CorvaneProgram() + " --plugin " + env.dir.File("nowhere/corvane.so"));
  ASSERT_TRUE(s.WaitFor("CORVANE-EXITED=1"));
  EXPECT_NE(ReadFile(s.error_file()).find("does not exist"), std::string::npos) << ReadFile(s.error_file());
}

}  // namespace
}  // namespace corvane_test
