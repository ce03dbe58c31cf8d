// The file panel under tmux: navigation, selection, making, copying, moving and
// deleting files and folders, the viewer and the editor, help, and resizing.
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/tmux_session.h"

namespace corvane_test {
namespace {

namespace fs = std::filesystem;

class FilePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Left() + "/sub");
    fs::create_directories(Right());
    WriteFile(Left() + "/b.txt", "bravo\n");
    WriteFile(Left() + "/A.txt", "alpha\n");
    WriteFile(Left() + "/.hidden", "h\n");
    WriteFile(Left() + "/notes.md", "Привет, мир\nsecond line\n");
    session = std::make_unique<TmuxSession>(
        env, CorvaneProgram() + " --plugin " + FakePluginLibrary() + " --no-panel " + Left() + " " + Right());
    ASSERT_TRUE(session->WaitFor("1Help"));
  }
  std::string Left() const { return env.dir.File("left"); }
  std::string Right() const { return env.dir.File("right"); }
  HostEnvironment env;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(FilePanelTest, FoldersFirstThenNamesWithoutRegardToCaseHiddenFilesShown) {
  TmuxSession& s = *session;
  // Rows 2..: "..", "sub", then ".hidden", "A.txt", "b.txt", "notes.md".
  EXPECT_NE(s.Row(2).find("║.. "), std::string::npos) << s.Screen();
  EXPECT_NE(s.Row(3).find("║sub "), std::string::npos);
  EXPECT_NE(s.Row(4).find("║.hidden "), std::string::npos);
  EXPECT_NE(s.Row(5).find("║A.txt "), std::string::npos);
  EXPECT_NE(s.Row(6).find("║b.txt "), std::string::npos);
  EXPECT_NE(s.Row(7).find("║notes.md "), std::string::npos);
  s.Keys({"Down", "Enter"});
  ASSERT_TRUE(s.WaitFor("/left/sub "));
  s.Keys({"Enter"});  // ".." goes up with the cursor on the folder left
  ASSERT_TRUE(s.WaitForGone("/left/sub "));
  EXPECT_NE(s.Row(27).find("sub  <Folder>"), std::string::npos) << s.Screen();
}

TEST_F(FilePanelTest, SelectionByKeysAndMasksIsCopiedToTheOtherPanel) {
  TmuxSession& s = *session;
  s.Keys({"+"});
  ASSERT_TRUE(s.WaitFor("Select the files that match:"));
  s.Keys({"C-y"});
  s.Type("*.TXT");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("12 bytes in 2 selected items"));
  s.Keys({"End", "Insert"});  // notes.md too
  ASSERT_TRUE(s.WaitFor("in 3 selected items"));
  // Shift+Down over .hidden (unselected) and A.txt (selected): the first decides, both end selected.
  s.Keys({"Home", "Down", "Down", "S-Down", "S-Down"});
  ASSERT_TRUE(s.WaitFor("in 4 selected items"));
  s.Keys({"Up", "S-Up"});  // a new run from the selected A.txt unselects
  ASSERT_TRUE(s.WaitFor("in 3 selected items"));
  s.Keys({"-"});
  ASSERT_TRUE(s.WaitFor("Deselect the files"));
  s.Keys({"C-y"});
  s.Type(".*");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("in 2 selected items"));  // b.txt and notes.md
  s.Keys({"F5"});
  ASSERT_TRUE(s.WaitFor("Copy 2 items to:"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForGone("Copy 2 items to:"));
  // The right panel lists the copies (row 4: "..", "b.txt", "notes.md").
  ASSERT_TRUE(s.WaitFor("║║notes.md "));
  EXPECT_EQ(ReadFile(Right() + "/b.txt"), "bravo\n");
  EXPECT_EQ(ReadFile(Right() + "/notes.md"), "Привет, мир\nsecond line\n");
  EXPECT_FALSE(FileExists(Right() + "/A.txt"));
  // The copied entries are no longer selected; copying the current one again asks
  // about the existing target, and Skip all leaves it.
  WriteFile(Right() + "/notes.md", "changed\n");
  s.Keys({"End", "F5"});
  ASSERT_TRUE(s.WaitFor("Copy \"notes.md\" to:"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("The target exists:"));
  s.Keys({"Right", "Right", "Right", "Enter"});
  ASSERT_TRUE(s.WaitForGone("The target exists:"));
  EXPECT_EQ(ReadFile(Right() + "/notes.md"), "changed\n");
}

TEST_F(FilePanelTest, MakeMoveAndDeleteFolders) {
  TmuxSession& s = *session;
  s.Keys({"F7"});
  ASSERT_TRUE(s.WaitFor("Create the folder:"));
  s.Type("made/deeper");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("made  <Folder>"));
  EXPECT_TRUE(fs::is_directory(Left() + "/made/deeper"));
  s.Keys({"F6"});
  ASSERT_TRUE(s.WaitFor("Rename or move \"made\" to:"));
  s.Keys({"C-y"});
  s.Type("renamed");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("renamed  <Folder>"));
  EXPECT_TRUE(fs::is_directory(Left() + "/renamed/deeper"));
  EXPECT_FALSE(fs::exists(Left() + "/made"));
  s.Keys({"F8"});
  ASSERT_TRUE(s.WaitFor("Do you want to delete the folder \"renamed\"?"));
  EXPECT_NE(s.Screen().find("Folders are deleted with everything in them."), std::string::npos);
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForGone("renamed"));
  EXPECT_FALSE(fs::exists(Left() + "/renamed"));
  // A failure says what happened, once.
  fs::create_directories(Left() + "/locked");
  fs::permissions(Left() + "/locked", fs::perms::none);
  s.Keys({"C-r", "F7"});
  ASSERT_TRUE(s.WaitFor("Create the folder:"));
  s.Type("locked/inner");
  s.Keys({"Enter"});
  if (geteuid() != 0) {  // root may create it anyway
    ASSERT_TRUE(s.WaitFor("Cannot create the folder"));
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitForGone("Cannot create the folder"));
  }
  fs::permissions(Left() + "/locked", fs::perms::owner_all);
}

TEST_F(FilePanelTest, ViewerAndEditorShowUtf8TextAndSaveItBack) {
  TmuxSession& s = *session;
  s.Keys({"End", "F3"});
  ASSERT_TRUE(s.WaitFor("Привет, мир"));
  EXPECT_NE(s.Row(0).find("UTF-8"), std::string::npos);
  s.Keys({"F3"});
  ASSERT_TRUE(s.WaitFor("1Help"));
  s.Keys({"F4"});
  ASSERT_TRUE(s.WaitFor("Line 1/2"));
  s.Keys({"End"});
  s.Type("!ё");
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitFor("The file has been modified. Save it?"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("1Help"));
  EXPECT_EQ(ReadFile(Left() + "/notes.md"), "Привет, мир!ё\nsecond line\n");
}

TEST_F(FilePanelTest, QuickSearchWithAltMovesTheCursorAndIgnoresLettersThatMatchNothing) {
  TmuxSession& s = *session;
  // The cursor is on ".."; a plain row's look tells where the cursor is not.
  const std::string plain = s.StyleOf("b.txt");
  auto cursor_on = [&](const std::string& name) {
    for (int tries = 0; tries < 150; ++tries) {
      if (s.StyleOf(name) != plain) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ADD_FAILURE() << "the cursor is not on " << name << "\n" << s.Screen();
    return false;
  };
  s.Keys({"M-n"});
  ASSERT_TRUE(s.WaitFor("Search"));
  ASSERT_TRUE(cursor_on("notes.md"));
  s.Keys({"M-o", "z"});  // "noz" matches nothing: the z is not taken
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(s.Screen().find("│ no "), std::string::npos) << s.Screen();
  EXPECT_EQ(s.Screen().find("noz"), std::string::npos) << s.Screen();
  s.Keys({"BSpace", "BSpace", "a"});  // without Alt too, once searching
  ASSERT_TRUE(cursor_on("A.txt"));
  EXPECT_EQ(s.StyleOf("notes.md"), plain);
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Search"));
  s.Keys({"Down"});
  EXPECT_TRUE(cursor_on("b.txt")) << "keys work as before once the search is closed";
}

TEST_F(FilePanelTest, HelpAndResize) {
  TmuxSession& s = *session;
  s.Keys({"F1"});
  ASSERT_TRUE(s.WaitFor("Corvane file manager"));
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Corvane file manager"));
  s.Resize(60, 16);
  ASSERT_TRUE(s.WaitFor("1Help"));
  ASSERT_TRUE(s.WaitForGone("notes.md              │"));
  s.Resize(120, 40);
  ASSERT_TRUE(s.WaitFor("notes.md"));
  EXPECT_NE(s.Row(39).find("1Help"), std::string::npos) << s.Screen();
  // Resized with help open: the panels behind are drawn again at the new size, so
  // the key bar shows on the new bottom line beside the help and not on the old one.
  s.Keys({"F1"});
  ASSERT_TRUE(s.WaitFor("Corvane file manager"));
  s.Resize(100, 30);
  ASSERT_TRUE(s.WaitFor("Corvane file manager"));
  for (int tries = 0; tries < 100 && s.Row(29).find("1Help") != 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(s.Row(29).find("1Help"), 0u) << s.Screen();
  s.Resize(120, 40);
  for (int tries = 0; tries < 100 && s.Row(39).find("1Help") != 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(s.Row(39).find("1Help"), 0u) << s.Screen();
  EXPECT_EQ(s.Row(29).find("1Help"), std::string::npos) << "the old key bar is gone: " << s.Screen();
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Corvane file manager"));
  s.Keys({"F10"});
  ASSERT_TRUE(s.WaitFor("Do you want to quit Corvane?"));
  s.Resize(40, 10);
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("CORVANE-EXITED=0"));
}

}  // namespace
}  // namespace corvane_test
