// The saved copies of sent messages: their numbered names in SaveDir, the lines as
// the server received them, and copies that go when the message did not.
#include <string>

#include <gtest/gtest.h>

#include "plugin/compose/saved_copy.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::FileExists;
using corvane_test::ReadFile;
using corvane_test::WriteFile;

// The settings are globals: copies are switched on, written to the harness folder, and named with
// the MSG extension.
class SavedCopyTest : public testing::Test {
 protected:
  SavedCopyTest() {
    SaveMessages = 1;
    CopyText(SaveDir, harness.dir.path().c_str());
    CopyText(Extension, "MSG");
  }
  // Hands one line to the open copy, passing both the data and its length.
  void Line(const std::string& line) { SaveCopy(&copy, kCopyLine, line.data(), line.size()); }

  corvane_test::PluginHarness harness;
  SavedCopyFile copy;
};

TEST_F(SavedCopyTest, NamesFollowTheHighestNumberedCopyInTheFolder) {
  struct Case {
    const char* save_dir;
    const char* name;
  } cases[] = {{"", "00000042.MSG"}, {"/var/mail/", "/var/mail/00000042.MSG"}, {"/var/mail", "/var/mail/00000042.MSG"}};
  // The number is written as eight digits and the extension follows. An empty SaveDir gives a bare
  // name, and exactly one "/" joins the folder and the name, whether or not SaveDir ends in one.
  for (const Case& c : cases) {
    CopyText(SaveDir, c.save_dir);
    char name[kSavedCopyNameSize];
    ASSERT_TRUE(SavedCopyName(42, name, sizeof(name)));
    EXPECT_STREQ(name, c.name);
  }
  const std::string long_dir(250, 'd');
  CopyText(SaveDir, long_dir.c_str());
  char name[kSavedCopyNameSize];
  // A 250-character folder does not fit kSavedCopyNameSize, so the call fails rather than return a
  // shortened name.
  EXPECT_FALSE(SavedCopyName(42, name, sizeof(name))) << "a name cut short is never used";

  CopyText(SaveDir, harness.dir.path().c_str());
  WriteFile(harness.dir.File("00000007.MSG"), "old");
  WriteFile(harness.dir.File("notes.MSG"), "notes");
  // Starting a copy picks one more than the highest numbered copy already there: 7 gives 8.
  // "notes.MSG" is not a number and is passed over, and the old copy is left unchanged.
  SaveCopy(&copy, kCopyStart);
  EXPECT_EQ(std::string(copy.Name), harness.dir.File("00000008.MSG"));
  SaveCopy(&copy, kCopyFinish);
  EXPECT_TRUE(FileExists(harness.dir.File("00000008.MSG")));
  EXPECT_EQ(ReadFile(harness.dir.File("00000007.MSG")), "old");
}

TEST_F(SavedCopyTest, TheCopyHoldsTheLinesWithoutDotStuffingAndWithoutTheFinalDot) {
  SaveCopy(&copy, kCopyStart);
  // The lines arrive dot-stuffed, as sent. The copy drops one leading dot from each line that
  // starts with a dot ("..\r\n" becomes ".\r\n") and leaves out the closing ".\r\n". A dot inside
  // a line stays.
  for (const char* line : {"Subject: x\r\n", "\r\n", "..\r\n", "...leading dots\r\n", "middle . dot\r\n", "\r\n", ".\r\n"}) {
    Line(line);
  }
  const std::string name = copy.Name;
  SaveCopy(&copy, kCopyFinish);
  // Finishing closes the file and clears the handle.
  EXPECT_FALSE(copy.File);
  EXPECT_EQ(ReadFile(name), "Subject: x\r\n\r\n.\r\n..leading dots\r\nmiddle . dot\r\n\r\n");
  SaveCopy(&copy, kCopyAbort);
  EXPECT_TRUE(FileExists(name)) << "a finished copy is not touched by a later abort";
}

TEST_F(SavedCopyTest, AnAbortedCopyIsRemoved) {
  SaveCopy(&copy, kCopyStart);
  Line("Subject: gone\r\n");
  const std::string name = copy.Name;
  ASSERT_TRUE(FileExists(name));
  // Aborting an open copy deletes its file and clears the handle.
  SaveCopy(&copy, kCopyAbort);
  EXPECT_FALSE(FileExists(name));
  EXPECT_FALSE(copy.File);
}

TEST_F(SavedCopyTest, NothingIsSavedWithoutTheSettingOrWithoutAFolder) {
  // With saving off, starting opens no file.
  SaveMessages = 0;
  SaveCopy(&copy, kCopyStart);
  EXPECT_FALSE(copy.File);
  SaveMessages = 1;
  // A missing folder also leaves no file open. The line and finish calls that follow then do
  // nothing.
  CopyText(SaveDir, harness.dir.File("no such folder").c_str());
  SaveCopy(&copy, kCopyStart);
  EXPECT_FALSE(copy.File);
  Line("Subject: x\r\n");  // silently nothing
  SaveCopy(&copy, kCopyFinish);
}

}  // namespace
}  // namespace corvane
