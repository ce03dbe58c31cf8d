// The text in the host's editor sent to the real SMTP sink through the editor menu:
// as plain text, from its header block, and in Base64.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/shell/plugin_settings.h"
#include "tests/realserver/compose_sink.h"

namespace corvane_test {
namespace {

using host::SelectRadio;
using host::SetItemText;
using host::UiCall;
using testing::ElementsAre;

// Registered during static initialisation so the test framework, which takes ownership, sets up
// the sink before any test runs; the pointer itself is not used.
auto* const environment = testing::AddGlobalTestEnvironment(new SinkEnvironment);

class EditorSendTest : public SinkTest {
 protected:
  // Every test sends through one account, and the editor's file name appears in the dialog title.
  EditorSendTest() {
    AddSendingAccount(account);
    harness.host.editor().SetFileName("/home/ann/draft.txt");
  }
};

TEST_F(EditorSendTest, TheEditedTextIsSentAsItStands) {
  // CR LF line ends and a line beginning with a dot test both line-end handling and dot handling
  // on the way through SMTP.
  harness.host.editor().SetText("Dear Ann,\r\n.see below\r\n\r\nBye");
  // Answers are queued before OpenFromEditor, which takes them in order: the first menu item, then
  // the options dialog.
  harness.ui.AnswerMenu(0);
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    // Items 2 and 5 are the recipient and subject fields, radio 19 keeps the text's set
    // unconverted, and returning 22 presses Send.
    EXPECT_EQ(count, 37);
    SetItemText(items, 2, "ann@example.org");
    SetItemText(items, 5, "From the editor");
    SelectRadio(items, count, 19);
    return 22;
  });
  harness.host.OpenFromEditor();

  const auto menus = harness.ui.Calls(UiCall::kMenu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0]->texts, (std::vector<std::string>{harness.Msg(141), harness.Msg(142), harness.Msg(190),
                                                       harness.Msg(191), harness.Msg(186)}));
  EXPECT_EQ(menus[0]->title, "");
  EXPECT_EQ(menus[0]->help, "Contents");
  // The first menu item is preselected.
  EXPECT_EQ(menus[0]->menu_items[0].Selected, 1);
  const auto dialogs = harness.ui.Calls(UiCall::kDialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(std::string(dialogs[0]->items[0].Data), "Send /home/ann/draft.txt") << "the editor's file names it";

  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_THAT(stored[0].rcpt_to, ElementsAre("ann@example.org"));
  // The dot line arrives unchanged; the last line gets a line end and one empty line follows it.
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: ann@example.org\n", "From the editor",
                 "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n") +
                Crlf("Dear Ann,\n.see below\n\nBye\n\n"));
  // Sending reads the editor's text without rewriting it, CR LF ends included.
  EXPECT_EQ(harness.host.editor().Text(), "Dear Ann,\r\n.see below\r\n\r\nBye") << "the text is left as it was";
}

TEST_F(EditorSendTest, AHeaderBlockInTheEditorFillsTheOptionsAndIsNotSent) {
  // With SearchHeader on, the block between the start and end markers fills the recipient and
  // subject fields and is dropped from the body.
  corvane::SearchHeader = 1;
  harness.host.editor().SetText("%start%\r\nset %to% = bob@example.org\r\nset %subj% = Block\r\n%end%\r\nBody\r\n");
  harness.ui.AnswerMenu(0);
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    EXPECT_STREQ(items[2].Data, "bob@example.org");
    EXPECT_STREQ(items[5].Data, "Block");
    SelectRadio(items, count, 19);
    return 22;
  });
  harness.host.OpenFromEditor();
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_THAT(stored[0].rcpt_to, ElementsAre("bob@example.org"));
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: bob@example.org\n", "Block",
                 "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n") +
                Crlf("Body\n\n"));
}

TEST_F(EditorSendTest, TheEditedTextInBase64HasEveryLineEndedByCrLf) {
  harness.host.editor().SetText("first\nsecond");
  harness.ui.AnswerMenu(0);
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    SetItemText(items, 2, "ann@example.org");
    SetItemText(items, 5, "Base64");
    // Two radios of different groups: item 7 makes the text go out in Base64, and item 19 keeps
    // its set unconverted.
    SelectRadio(items, count, 7);   // plain text, Base64
    SelectRadio(items, count, 19);  // no conversion
    return 22;
  });
  harness.host.OpenFromEditor();
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: ann@example.org\n", "Base64",
                 "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: Base64\n") +
                Base64Lines("first\r\nsecond\r\n") + "\r\n");
}

TEST_F(EditorSendTest, CancellingTheOptionsSendsNothing) {
  harness.host.editor().SetText("text");
  harness.ui.AnswerMenu(0);
  // No dialog answer is queued, so the dialog ends as Esc: nothing is sent and no error is shown.
  harness.host.OpenFromEditor();  // Esc to the dialog
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(harness.ui.Errors().empty());
}

}  // namespace
}  // namespace corvane_test
