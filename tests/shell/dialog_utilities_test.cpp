/*
 * Tests two dialog helpers on a PluginHarness. ExpandDialogTemplate turns compact template rows
 * into FarDialogItem entries, taking each text from the message table for a number or from the
 * caller for a TextRef. InputBox builds a five-item dialog whose answer the harness scripts, and
 * only the OK button changes the caller's buffer.
 */
#include <string>

#include <gtest/gtest.h>

#include "plugin/shell/dialog_template.h"
#include "plugin/shell/input_box.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;

TEST(ExpandDialogTemplateTest, MessageNumbersBelow2000AndTextReferences) {
  PluginHarness harness;
  const char* own = "a text of the caller";
  // The fields in order are type, X1, Y1, X2, Y2, focus, selected, flags, default button, then the
  // text as a message number or a TextRef.
  const DialogTemplateItem templates[] = {
      {DI_DOUBLEBOX, 3, 1, 65, 6, 0, 0, 0, 0, 1999},
      {DI_CHECKBOX, 5, 3, 0, 0, 1, 1, DIF_GROUP, 0, 11},
      {DI_EDIT, 5, 4, 63, 0, 0, 0, DIF_HISTORY, 1, TextRef(own)},
  };
  FarDialogItem items[3];
  ExpandDialogTemplate(templates, items, 3);
  EXPECT_EQ(std::string(items[0].Data), harness.Msg(1999));
  EXPECT_EQ(items[0].Type, DI_DOUBLEBOX);
  EXPECT_EQ(items[0].X2, 65);
  EXPECT_EQ(items[0].Y2, 6);
  EXPECT_EQ(std::string(items[1].Data), harness.Msg(11));
  EXPECT_EQ(items[1].Focus, 1);
  EXPECT_EQ(items[1].Param.Selected, 1);
  EXPECT_EQ(items[1].Flags, DIF_GROUP);
  // A TextRef keeps the caller's text as it is, with no message lookup.
  EXPECT_STREQ(items[2].Data, own);
  EXPECT_EQ(items[2].DefaultButton, 1);
  EXPECT_EQ(items[2].Flags, DIF_HISTORY);
}

TEST(InputBoxTest, OnlyOkChangesTheResult) {
  struct Case {
    int exit_item;  // 3 OK, 4 Cancel, -1 Esc
    int expected_result;
    const char* expected_text;
  } cases[] = {{3, 0, "New folder"}, {4, 1, "unchanged"}, {-1, 1, "unchanged"}};
  for (const Case& c : cases) {
    PluginHarness harness;
    // The answer writes "New folder" into item 2, the edit field, then closes the dialog with the
    // case's exit item.
    harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
      EXPECT_EQ(count, 5);
      host::SetItemText(items, 2, "New folder");
      return c.exit_item;
    });
    char result[kInputBoxResultSize] = "unchanged";
    // OK returns 0 and copies the edit text into result. Cancel and Esc return 1 and leave result
    // unchanged.
    EXPECT_EQ(InputBox("Title", "Prompt", "initial", result), c.expected_result);
    EXPECT_STREQ(result, c.expected_text);
    const host::UiCall& dialog = harness.ui.calls.at(0);
    EXPECT_EQ(dialog.width, 69);
    EXPECT_EQ(dialog.height, 9);
    EXPECT_EQ(dialog.texts[0], "Title");
    EXPECT_EQ(dialog.texts[1], "Prompt");
    EXPECT_EQ(dialog.texts[2], "initial");
    EXPECT_EQ(dialog.texts[3], harness.Msg(11));
    EXPECT_EQ(dialog.texts[4], harness.Msg(12));
    // The edit field holds the focus and OK is the default button.
    EXPECT_EQ(dialog.items[2].Focus, 1);
    EXPECT_EQ(dialog.items[3].DefaultButton, 1);
  }
}

}  // namespace
}  // namespace corvane
