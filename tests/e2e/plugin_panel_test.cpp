// The terminal host running a plugin of fixed behaviour under tmux: the plugin's panel
// from the disks menu, its columns and key bar, its dialogs and menus, copying to and
// from its panel, the Control round trip, configuration, fatal errors and quitting.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/tmux_session.h"

namespace corvane_test {
namespace {

class PluginPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Local());
    WriteFile(Local() + "/letter.txt", "Dear Anna,\nsee you.\n");
  }
  std::string Local() const { return env.dir.File("local"); }
  // The host with the fake plugin, whose texts are CP866, on that console page; both
  // panels start in the local folder.
  std::unique_ptr<TmuxSession> Start(const std::string& extra = "") {
    auto session = std::make_unique<TmuxSession>(
        env, CorvaneProgram() + " --codepage 866 --plugin " + FakePluginLibrary() + " " + extra + " " + Local() + " " + Local());
    return session;
  }
  HostEnvironment env;
};

TEST_F(PluginPanelTest, OpensOnTheRightWithItsColumnsTitleAndKeyBar) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  // Mode 0: the plugin's column titles and its custom column C0.
  EXPECT_NE(s->LineWith("Mailbox").find("Server"), std::string::npos) << s->Screen();
  EXPECT_NE(s->LineWith("Inbox").find("mail.example.org"), std::string::npos);
  // The key bar: F7 replaced by the plugin's label, F5 hidden, the host's F3 kept.
  std::string bar = s->LineWith("1Help");
  EXPECT_NE(bar.find("7Fetch"), std::string::npos) << bar;
  EXPECT_EQ(bar.find("Copy"), std::string::npos) << bar;
  EXPECT_NE(bar.find("3View"), std::string::npos) << bar;
  // Ctrl+B shows the Shift labels first: Shift+F4 is the plugin's "New".
  s->Keys({"C-b"});
  ASSERT_TRUE(s->WaitFor("Shift1"));
  EXPECT_NE(s->LineWith("Shift1").find("4New"), std::string::npos) << s->LineWith("Shift1");
  // The plugin was linked into the plugin folder of the data home.
  EXPECT_TRUE(std::filesystem::is_symlink(env.plugin_folder() + "/fake_plugin.so"));
}

TEST_F(PluginPanelTest, TabReachesTheFilePanelBesideAFullScreenList) {
  auto s = std::make_unique<TmuxSession>(env, "env FAKE_FULL_SCREEN=1 " + CorvaneProgram() + " --plugin " +
                                                  FakePluginLibrary() + " " + Local() + " " + Local());
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"Down", "Enter"});
  ASSERT_TRUE(s->WaitFor("Fake: Inbox"));
  ASSERT_TRUE(s->WaitForGone("letter.txt")) << "the list covers the screen";
  s->Keys({"Tab"});
  ASSERT_TRUE(s->WaitFor("letter.txt"));
  EXPECT_TRUE(s->WaitFor("letter.txt  "));  // the file panel's status line: its cursor is active
  s->Keys({"Tab"});
  EXPECT_TRUE(s->WaitForGone("letter.txt")) << "back to the full-screen list";
}

TEST_F(PluginPanelTest, QuickViewShowsTheFileOrMessageUnderTheOtherPanelsCursor) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"Tab", "End", "C-q"});
  ASSERT_TRUE(s->WaitFor("Quick view - letter.txt"));
  EXPECT_TRUE(s->WaitFor("Dear Anna,"));
  EXPECT_GE(s->ColumnOf("Dear Anna,"), 50) << "in the right panel, in place of the plugin's";
  // On the plugin's panel: a folder, then a message fetched through the plugin.
  s->Keys({"Tab", "Down"});
  ASSERT_TRUE(s->WaitFor("Folder Inbox"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("Fake: Inbox"));
  s->Keys({"End"});
  ASSERT_TRUE(s->WaitFor("Message 0000"));
  EXPECT_LT(s->ColumnOf("Message 0000"), 50) << "now in the left panel";
  s->Keys({"C-q"});
  EXPECT_TRUE(s->WaitForGone("Quick view"));
  EXPECT_TRUE(s->WaitFor("letter.txt")) << "the file panel is back";
}

TEST_F(PluginPanelTest, DisksMenuOpensThePluginInTheLeftPanel) {
  auto s = Start("--no-panel");
  ASSERT_TRUE(s->WaitFor("1Help"));
  EXPECT_EQ(s->Screen().find("Fake: root"), std::string::npos);
  s->Keys({"M-F1"});
  ASSERT_TRUE(s->WaitFor("Left panel"));
  // The plugin's entry with its digit; the digit chooses it.
  EXPECT_NE(s->LineWith("Fake mail").find("3"), std::string::npos);
  s->Keys({"3"});
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  EXPECT_LT(s->ColumnOf("Fake: root"), 50) << "opened on the left";
}

TEST_F(PluginPanelTest, EnteringAFolderSwitchesToTheMessageModeAndDotsComeBack) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"Down", "Enter"});
  ASSERT_TRUE(s->WaitFor("Fake: Inbox"));
  // Mode 1: five columns with the plugin's titles, CP866 text with a box-drawing byte.
  EXPECT_NE(s->LineWith("Subject").find("From"), std::string::npos);
  EXPECT_NE(s->LineWith("00002.MSG").find("привет │ box"), std::string::npos) << s->Screen();
  EXPECT_NE(s->LineWith("00001.MSG").find("1234"), std::string::npos);
  // Detailed status: the current item with its size and date.
  s->Keys({"Down"});
  ASSERT_TRUE(s->WaitFor("00001.MSG  1234 01.12.26"));
  s->Keys({"Home", "Enter"});
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  // The cursor is back on the folder that was left.
  EXPECT_NE(s->Row(27).find("║Inbox "), std::string::npos) << s->Screen();
  // ".." at the root closes the plugin's panel; the file panel comes back.
  s->Keys({"Home", "Enter"});
  ASSERT_TRUE(s->WaitForGone("Fake: root"));
  EXPECT_NE(s->Screen().find("letter.txt"), std::string::npos);
}

TEST_F(PluginPanelTest, DialogIsWalkedWithTabAndClosedWithEscOrTheDefaultButton) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"F7"});
  ASSERT_TRUE(s->WaitFor("Fake dialog"));
  EXPECT_NE(s->LineWith("Secret:").find("**"), std::string::npos) << "a password shows stars";
  EXPECT_NE(s->LineWith("OK").find("{ OK }  Cancel"), std::string::npos) << "default button, one without brackets";
  EXPECT_NE(s->LineWith("Keep a copy").find("[ ]"), std::string::npos);
  EXPECT_NE(s->Screen().find("╟───"), std::string::npos) << "the separator joins the double box";
  s->Keys({"Escape"});
  ASSERT_TRUE(s->WaitFor("exit=-1 name=initial"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForGone("Dialog result"));

  s->Keys({"F7"});
  ASSERT_TRUE(s->WaitFor("Fake dialog"));
  s->Keys({"End"});
  s->Type("Box");
  s->Keys({"Tab", "Tab"});
  s->Type("4");
  s->Keys({"Tab", "Space", "Tab", "Tab", "Space"});
  ASSERT_TRUE(s->WaitFor("[x] Keep a copy"));
  EXPECT_NE(s->LineWith("IMAP4").find("(•)"), std::string::npos);
  EXPECT_NE(s->LineWith("POP3").find("( )"), std::string::npos) << "one radio of the group";
  s->Keys({"Enter"});  // on a radio button: the default button closes
  ASSERT_TRUE(s->WaitFor("exit=11 name=initialBox secret=pw digit=4 copy=1 imap=1"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForGone("Dialog result"));

  // The edit's history keeps what was confirmed, in the registry, for the next time.
  s->Keys({"F7"});
  ASSERT_TRUE(s->WaitFor("Fake dialog"));
  s->Keys({"C-y", "C-Down"});
  ASSERT_TRUE(s->WaitFor("History"));
  s->Keys({"Enter", "Tab", "Shift-Tab"});
  ASSERT_TRUE(s->WaitFor("initialBox"));
  s->Keys({"F1"});
  ASSERT_TRUE(s->WaitFor("Help of the fake dialog"));
  s->Keys({"Escape"});
  ASSERT_TRUE(s->WaitForGone("Help of the fake dialog"));
  s->Keys({"Escape"});
  ASSERT_TRUE(s->WaitFor("exit=-1"));
}

TEST_F(PluginPanelTest, MenuHighlightsChecksAndClosesWithBreakKeys) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"S-F4"});
  ASSERT_TRUE(s->WaitFor("Fake menu"));
  EXPECT_NE(s->LineWith("Second entry").find("√"), std::string::npos);
  EXPECT_NE(s->Screen().find("Space F4 Enter"), std::string::npos) << "the bottom line";
  EXPECT_NE(s->LineWith("Third").find("│ boxed"), std::string::npos);
  s->Keys({"F4"});
  ASSERT_TRUE(s->WaitFor("item=1 break=1")) << "the selected item, the second break key";
  s->Keys({"Enter", "S-F4"});
  ASSERT_TRUE(s->WaitFor("Fake menu"));
  s->Keys({"t"});  // the hot key given automatically to "Third"
  ASSERT_TRUE(s->WaitFor("item=3 break=-1"));
}

TEST_F(PluginPanelTest, ControlRoundTripSelectsInThePanel) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"Down", "Enter"});
  ASSERT_TRUE(s->WaitFor("Fake: Inbox"));
  s->Keys({"Down", "M-F6"});
  ASSERT_TRUE(s->WaitFor("items=4 current=1 selected=3"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("1340 bytes in 3 selected items"));
}

TEST_F(PluginPanelTest, CopyingOutCallsGetFilesAndDeletingCallsDeleteFiles) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"Down", "Enter"});
  ASSERT_TRUE(s->WaitFor("Fake: Inbox"));
  s->Keys({"Down", "Insert", "Insert", "F5"});
  // The file panel shows the new files.
  ASSERT_TRUE(s->WaitFor("00002.MSG               │      25"));
  EXPECT_EQ(ReadFile(Local() + "/00001.MSG"), "Message 00001.MSG copied\n");
  EXPECT_EQ(ReadFile(Local() + "/00002.MSG"), "Message 00002.MSG copied\n");
  EXPECT_FALSE(FileExists(Local() + "/00003.MSG"));
  s->Keys({"F8"});
  ASSERT_TRUE(s->WaitFor("Delete 1 messages?"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForGone("00003.MSG"));
}

TEST_F(PluginPanelTest, CopyingFilesInCallsPutFilesFromTheirFolder) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"Tab"});
  s->Keys({"End", "F5"});
  ASSERT_TRUE(s->WaitFor("Sent letter.txt (20 bytes)"));
  s->Keys({"Enter"});
  // The panel is read again and shows what was put.
  ASSERT_TRUE(s->WaitFor("│put"));
}

TEST_F(PluginPanelTest, ConfigurationMenuConfirmsAPage) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"F9"});
  ASSERT_TRUE(s->WaitFor("Fake settings"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("Fake settings: Connection"));
  s->Keys({"Space", "Tab", "C-y"});
  s->Type("kept");
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForGone("Fake settings: Connection"));
  ASSERT_TRUE(s->WaitFor("Fake settings"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("[x] Remember me"));
  EXPECT_NE(s->Screen().find("kept"), std::string::npos);
  s->Keys({"Escape"});
  ASSERT_TRUE(s->WaitForGone("Remember me"));
  s->Keys({"Escape"});
  ASSERT_TRUE(s->WaitForGone("Fake settings"));
}

TEST_F(PluginPanelTest, FatalErrorIsShownOnceTheEntryPointReturned) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"C-f"});
  ASSERT_TRUE(s->WaitFor("Fake - Fatal error"));
  EXPECT_NE(s->Screen().find("An unhandled exception occured in ProcessKey."), std::string::npos);
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForGone("Fake - Fatal error"));
  EXPECT_NE(ReadFile(s->error_file()).find("An unhandled exception occured in ProcessKey."), std::string::npos);
}

TEST_F(PluginPanelTest, EditorMenuWorksOnTheTextBeingEdited) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"Tab", "End", "F4"});
  ASSERT_TRUE(s->WaitFor("Dear Anna,"));
  s->Keys({"F11"});
  ASSERT_TRUE(s->WaitFor("Fake editor menu"));
  s->Keys({"q"});
  ASSERT_TRUE(s->WaitFor("> Dear Anna,"));
  EXPECT_NE(s->Screen().find("> see you."), std::string::npos);
  s->Keys({"F2", "Escape"});
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  EXPECT_EQ(ReadFile(Local() + "/letter.txt"), "> Dear Anna,\n> see you.\n");
}

TEST_F(PluginPanelTest, QuitWithF10AfterConfirming) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  ASSERT_TRUE(s->QuitWithF10());
}

}  // namespace
}  // namespace corvane_test
