// The host core: the language file, the editor behind EditorControl, loading a
// library, the screen the headless front end keeps, and the panel state.
#include <string>

#include <gtest/gtest.h>

#include "host/core/editor_buffer.h"
#include "host/core/language.h"
#include "host/core/plugin_library.h"
#include "host/headless/headless_front_end.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/code_page_scope.h"

namespace host {
namespace {

using corvane_test::TempDir;
using corvane_test::WriteFile;

// The file mixes CRLF and LF line ends and holds a comment line and a blank line, none of which
// may break the load.
TEST(LanguageTest, TextsAreConvertedToTheConsoleCodePage) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  TempDir dir;
  WriteFile(dir.File("l.lng"), "# comment\r\n11=OK\r\n\n13=Ошибка\n36=Delete %d messages?\n");
  Language language;
  std::string error;
  ASSERT_TRUE(language.Load(dir.File("l.lng"), &error)) << error;
  EXPECT_STREQ(language.Get(11), "OK");
  // "Ошибка" in CP866.
  EXPECT_EQ(std::string(language.Get(13)), std::string("\x8E\xE8\xA8\xA1\xAA\xA0"));
  EXPECT_STREQ(language.Get(36), "Delete %d messages?");
  // A number missing from the file gives an empty text rather than a null pointer.
  EXPECT_STREQ(language.Get(12), "");
}

TEST(LanguageTest, MalformedLineIsRefusedWithItsPlace) {
  TempDir dir;
  WriteFile(dir.File("l.lng"), "11=OK\nnot a message\n");
  Language language;
  std::string error;
  EXPECT_FALSE(language.Load(dir.File("l.lng"), &error));
  // The error carries the line number of the bad line, here the second.
  EXPECT_NE(error.find(":2:"), std::string::npos) << error;
  EXPECT_FALSE(language.Load(dir.File("missing.lng"), &error));
}

TEST(LanguageTest, FilesBesideTheLibrary) {
  // The library's extension is replaced with "_en.lng".
  EXPECT_EQ(LanguageFileFor("/opt/corvane/corvane.so"), "/opt/corvane/corvane_en.lng");
  // A name without an extension gets "_en.hlp" appended, and the dot in the folder name is not
  // taken as an extension.
  EXPECT_EQ(HelpFileFor("/opt/x.d/corvane"), "/opt/x.d/corvane_en.hlp");
}

TEST(PluginLibraryTest, LibraryWithoutTheEntryPointsIsRefusedByName) {
  std::string error;
  // The system math library loads but lacks the plugin exports, so the load is refused with the
  // missing name.
  EXPECT_EQ(PluginLibrary::Load("libm.so.6", &error), nullptr);
  EXPECT_NE(error.find("lacks the entry point SetStartupInfo"), std::string::npos) << error;
  EXPECT_EQ(PluginLibrary::Load("/nonexistent/corvane.so", &error), nullptr);
  EXPECT_NE(error.find("Cannot load"), std::string::npos) << error;
  // The fake plugin built with the tests exports every entry point, Configure included.
  auto library = PluginLibrary::Load(corvane_test::BuiltPluginLibrary(), &error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_NE(library->entries().Configure, nullptr);
}

TEST(EditorBufferTest, LinesKeepTheirOwnLineEnds) {
  EditorBuffer editor;
  editor.SetText("one\r\ntwo\nthree");
  ASSERT_EQ(editor.lines().size(), 3u);
  EditorGetString get{};
  get.StringNumber = 1;
  ASSERT_TRUE(editor.Control(ECTL_GETSTRING, &get));
  EXPECT_EQ(std::string(get.StringText, get.StringLength), "two");
  EXPECT_STREQ(get.StringEOL, "\n");
  get.StringNumber = 3;
  // Line numbers run from 0 to 2, so 3 is refused.
  EXPECT_FALSE(editor.Control(ECTL_GETSTRING, &get));

  EditorSetString set{0, " > one", "", 6};
  ASSERT_TRUE(editor.Control(ECTL_SETSTRING, &set));
  // The empty end-of-line string keeps the line's CRLF.
  EXPECT_EQ(editor.Text(), " > one\r\ntwo\nthree");

  EditorInfo info{};
  ASSERT_TRUE(editor.Control(ECTL_GETINFO, &info));
  EXPECT_EQ(info.TotalLines, 3);

  // An empty text has zero lines, not one empty line.
  editor.SetText("");
  ASSERT_TRUE(editor.Control(ECTL_GETINFO, &info));
  EXPECT_EQ(info.TotalLines, 0);
}

TEST(EditorBufferTest, InsertBreaksTheLineAtTheCursorAndDeleteRemovesIt) {
  EditorBuffer editor;
  editor.SetText("abc\r\ndef\r\n");
  EditorSetPosition position{0, 3, -1, -1, -1, -1};
  ASSERT_TRUE(editor.Control(ECTL_SETPOSITION, &position));
  ASSERT_TRUE(editor.Control(ECTL_INSERTSTRING, nullptr));  // an empty line after line 0
  EXPECT_EQ(editor.Text(), "abc\r\n\r\ndef\r\n");
  position = {2, 0, -1, -1, -1, -1};
  ASSERT_TRUE(editor.Control(ECTL_SETPOSITION, &position));
  ASSERT_TRUE(editor.Control(ECTL_INSERTSTRING, nullptr));  // an empty line before line 2
  EXPECT_EQ(editor.Text(), "abc\r\n\r\n\r\ndef\r\n");
  ASSERT_TRUE(editor.Control(ECTL_DELETESTRING, nullptr));  // the cursor is on "def"
  EXPECT_EQ(editor.Text(), "abc\r\n\r\n\r\n");
  position = {7, 0, -1, -1, -1, -1};
  EXPECT_FALSE(editor.Control(ECTL_SETPOSITION, &position));
}

TEST(HeadlessFrontEndTest, RestoringAScreenRemovesEveryBoxDrawnSince) {
  HeadlessFrontEnd ui;
  MessageRequest status;
  status.texts = {"", "Connecting"};
  HANDLE outer = ui.SaveScreen();
  ui.Message(status);
  HANDLE inner = ui.SaveScreen();
  status.texts = {"", "Reading"};
  ui.Message(status);
  ui.Message(status);
  // One box from before the inner save and two from after it.
  EXPECT_EQ(ui.screen().size(), 3u);
  // Only the boxes drawn after the inner save are removed.
  ui.RestoreScreen(inner);
  EXPECT_EQ(ui.screen().size(), 1u);
  ui.RestoreScreen(outer);
  EXPECT_TRUE(ui.screen().empty());
}

TEST(HeadlessFrontEndTest, UnansweredQuestionsGetEscAndAreCounted) {
  HeadlessFrontEnd ui;
  MessageRequest question;
  question.texts = {"Title", "Sure?", "Yes", "No"};
  question.buttons = 2;
  // Queues one answer, button 1. The second question finds the queue empty, gets Esc (-1) and is
  // counted.
  ui.AnswerMessage(1);
  EXPECT_EQ(ui.Message(question), 1);
  EXPECT_EQ(ui.Message(question), -1);
  EXPECT_EQ(ui.unanswered(), 1);
}

TEST(HeadlessFrontEndTest, SelectRadioClearsOnlyItsGroup) {
  FarDialogItem items[5] = {};
  for (auto& item : items) item.Type = DI_RADIOBUTTON;
  items[0].Flags = DIF_GROUP;
  items[3].Flags = DIF_GROUP;
  items[0].Param.Selected = 1;
  items[3].Param.Selected = 1;
  // Items 0 to 2 form one group and 3 to 4 another. Selecting item 2 clears item 0 and leaves item
  // 3 selected.
  SelectRadio(items, 5, 2);
  EXPECT_EQ(items[0].Param.Selected, 0);
  EXPECT_EQ(items[2].Param.Selected, 1);
  EXPECT_EQ(items[3].Param.Selected, 1);
}

}  // namespace
}  // namespace host
