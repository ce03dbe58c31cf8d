// The send options dialogs: their items in both sizes, the choices they start with
// and store, the "(?)" buttons that fill a field from the address book, and the
// check of the target set.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/compose/send_options.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using host::SelectRadio;
using host::SetItemText;
using host::UiCall;

// Each test starts from a plain text record addressed to one recipient, with us-ascii as the
// source set and koi8-r as the target.
class SendOptionsTest : public testing::Test {
 protected:
  SendOptionsTest() {
    CopyText(message.To, "ann@example.org");
    CopyText(message.Subject, "Hello");
    message.Kind = kKindPlainText;
    message.Bits = 7;
    CopyText(message.SourceCharset, "us-ascii");
    CopyText(message.TargetCharset, "koi8-r");
  }
  // The most recent dialog recorded by the UI double, or null if none was shown.
  const UiCall* LastDialog() const {
    auto dialogs = harness.ui.Calls(UiCall::kDialog);
    return dialogs.empty() ? nullptr : dialogs.back();
  }
  // Returns the index of the selected item in [first, first+count), or -1 if none is selected.
  static int Selected(const UiCall* dialog, int first, int count) {
    for (int i = first; i < first + count; ++i) {
      if (dialog->items[static_cast<size_t>(i)].Param.Selected) return i;
    }
    return -1;
  }

  corvane_test::PluginHarness harness;
  Corvane panel;
  OutgoingMessage message;
};

TEST_F(SendOptionsTest, TheFullDialogInBothSizesWithItsOptionalButtons) {
  // The full dialog has 37 items. The first flag adds one button, and the second flag adds another
  // only together with the first. CC fields add 6 items, and the indices after the To row shift by
  // that much.
  struct Case {
    int use_cc;
    bool all, analyse;
    size_t items;
  } cases[] = {{0, false, false, 37}, {0, true, false, 38}, {0, true, true, 39}, {0, false, true, 37},
               {1, false, false, 43}, {1, true, false, 44}, {1, true, true, 45}};
  for (const Case& c : cases) {
    UseCCFields = c.use_cc;
    harness.ui.Clear();
    // Esc makes SendOptions return -1.
    EXPECT_EQ(SendOptions(panel.ForSending(), &message, "/tmp/a.txt", c.all, c.analyse), -1) << "Esc";
    const UiCall* dialog = LastDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->items.size(), c.items);
    EXPECT_EQ(dialog->help, "SendOptions");
    EXPECT_EQ(dialog->width, 71);
    EXPECT_EQ(dialog->height, 20);
    const int shift = c.use_cc ? 6 : 0;
    // The title is message 72 up to its "%", followed by the file name.
    EXPECT_STREQ(dialog->items[0].Data, (harness.Msg(72).substr(0, harness.Msg(72).find('%')) + "/tmp/a.txt").c_str());
    EXPECT_STREQ(dialog->items[2].Data, "ann@example.org");
    EXPECT_STREQ(dialog->items[2].Param.History, "CorvaneRecipient");
    EXPECT_STREQ(dialog->items[3].Data, "(?)");
    EXPECT_EQ(dialog->items[3].Flags, static_cast<uint32_t>(DIF_NOBRACKETS));
    EXPECT_STREQ(dialog->items[5 + shift].Data, "Hello");
    EXPECT_STREQ(dialog->items[5 + shift].Param.History, "CorvaneSubject");
    EXPECT_EQ(dialog->items[5 + shift].Y1, 5);
    // The default button is item 22 plus the shift, labelled with message 11.
    EXPECT_EQ(dialog->items[22 + shift].DefaultButton, 1);
    EXPECT_STREQ(dialog->items[22 + shift].Data, harness.Msg(11).c_str());
    EXPECT_STREQ(dialog->items[29 + shift].Data, "\xC2");
    EXPECT_STREQ(dialog->items[35 + shift].Data, "\xB3");
    EXPECT_STREQ(dialog->items[36 + shift].Data, "\xCF");
    if (c.use_cc) {
      // With CC fields, To moves up from row 3 to row 2 to make room.
      EXPECT_EQ(dialog->items[2].Y1, 2);
      EXPECT_STREQ(dialog->items[5].Param.History, "CorvaneCC");
      EXPECT_STREQ(dialog->items[8].Param.History, "CorvaneBCC");
      EXPECT_STREQ(dialog->items[4].Data, harness.Msg(174).c_str());
      EXPECT_STREQ(dialog->items[7].Data, harness.Msg(175).c_str());
    } else {
      EXPECT_EQ(dialog->items[2].Y1, 3);
    }
    // Subtracting the shift gives the base count, which shows which extra buttons exist.
    if (c.items - shift >= 38) {
      EXPECT_STREQ(dialog->items[37 + shift].Data, harness.Msg(79).c_str());
    }
    if (c.items - shift == 39) {
      EXPECT_STREQ(dialog->items[38 + shift].Data, harness.Msg(229).c_str());
    }
  }
}

TEST_F(SendOptionsTest, TheDialogStartsFromTheRecord) {
  // Entry 4 is given a name and a table, so the dialog knows "iso-8859-5".
  CopyText(panel.Charsets->Entries[4].Name, "iso-8859-5");
  panel.Charsets->Entries[4].TableNumber = 1;
  struct Case {
    int kind;
    const char* source;
    const char* target;
    int kind_radio, source_radio, target_radio;
    const char* source_other, *target_other;
  } cases[] = {
      {kKindPlainText, "us-ascii", "koi8-r", 6, 12, 17, "", ""},
      {kKindHtmlBase64, "Windows-1251", "koi8-r", 10, 14, 17, "", ""},
      {kKindAttachment, "koi8-r", "koi8-r", 8, 13, 19, "", ""},  // the same set as the source
      {kKindPlainBase64, "", "Windows-1251", 7, 11, 18, "", ""},
      {kKindHtmlText, "iso-8859-5", "", 9, 15, 19, "iso-8859-5", ""},
      {kKindPlainText, "us-ascii", "iso-8859-5", 6, 12, 20, "", "iso-8859-5"},
      {kKindPlainText, "us-ascii", "unknown-set", 6, 12, 19, "", ""},
  };
  for (const Case& c : cases) {
    message.Kind = c.kind;
    CopyText(message.SourceCharset, c.source);
    CopyText(message.TargetCharset, c.target);
    harness.ui.Clear();
    SendOptions(panel.ForSending(), &message, "a.txt", false, false);
    const UiCall* dialog = LastDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Selected(dialog, 6, 5), c.kind_radio) << c.source << " " << c.target;
    EXPECT_EQ(Selected(dialog, 11, 5), c.source_radio) << c.source << " " << c.target;
    EXPECT_EQ(Selected(dialog, 17, 4), c.target_radio) << c.source << " " << c.target;
    EXPECT_STREQ(dialog->items[16].Data, c.source_other);
    EXPECT_STREQ(dialog->items[21].Data, c.target_other);
  }
}

TEST_F(SendOptionsTest, SendStoresTheChoicesAndChecksTheTargetSet) {
  // Entry 4 names a set with no host table, so choosing it must be refused.
  CopyText(panel.Charsets->Entries[4].Name, "no-table");
  panel.Charsets->Entries[4].TableNumber = kNoHostTable;
  struct Case {
    int kind_radio, source_radio;
    const char* source_edit;
    int target_radio;
    const char* target_edit;
    int result;
    const char* source, *target;
  } cases[] = {
      {10, 14, "", 17, "", 0, "Windows-1251", "koi8-r"},
      {7, 13, "", 18, "", 0, "koi8-r", "Windows-1251"},
      {6, 12, "", 19, "", 0, "us-ascii", "us-ascii"},
      {6, 11, "", 19, "", 0, "", ""},
      {6, 15, "koi8-r", 19, "", 0, "koi8-r", "koi8-r"},
      {6, 12, "", 20, "nonesuch", -1, "us-ascii", "nonesuch"},
      {6, 12, "", 20, "no-table", -1, "us-ascii", "no-table"},
      {6, 15, "nonesuch", 19, "", -1, "nonesuch", "nonesuch"},
  };
  for (const Case& c : cases) {
    harness.ui.Clear();
    // The answer stands in for the user. It edits the items and presses item 22, the send button,
    // since this run has no CC fields.
    harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
      SetItemText(items, 2, "bob@example.org");
      SetItemText(items, 5, "Stored");
      SelectRadio(items, count, c.kind_radio);
      SelectRadio(items, count, c.source_radio);
      SetItemText(items, 16, c.source_edit);
      SelectRadio(items, count, c.target_radio);
      SetItemText(items, 21, c.target_edit);
      return 22;
    });
    EXPECT_EQ(SendOptions(panel.ForSending(), &message, "a.txt", false, false), c.result) << c.target;
    EXPECT_EQ(message.Kind, c.kind_radio - 5);
    EXPECT_STREQ(message.SourceCharset, c.source);
    EXPECT_STREQ(message.TargetCharset, c.target);
    EXPECT_STREQ(message.To, "bob@example.org");
    EXPECT_EQ(harness.ui.Errors(), c.result == 0 ? std::vector<std::string>{}
                                                 : std::vector<std::string>{harness.Msg(104)});
    // A refused target set does not reopen the dialog.
    EXPECT_EQ(harness.ui.Calls(UiCall::kDialog).size(), 1u);
  }
  // SameForAll stays 0, because these dialogs had no extra buttons.
  EXPECT_EQ(message.SameForAll, 0);
  harness.ui.AnswerDialog(23);
  // Any other button number is returned unchanged.
  EXPECT_EQ(SendOptions(panel.ForSending(), &message, "a.txt", false, false), 23) << "Cancel";
}

TEST_F(SendOptionsTest, TheExtraButtonsSetSameForAllAndAnalyseEach) {
  // Both extra buttons send and return 0. Button 37 sets SameForAll only, and button 38 sets
  // AnalyseEach as well.
  harness.ui.AnswerDialog(37);
  EXPECT_EQ(SendOptions(panel.ForSending(), &message, "a.txt", true, true), 0);
  EXPECT_EQ(message.SameForAll, 1);
  EXPECT_EQ(message.AnalyseEach, 0);
  message.SameForAll = 0;
  harness.ui.AnswerDialog(38);
  EXPECT_EQ(SendOptions(panel.ForSending(), &message, "a.txt", true, true), 0);
  EXPECT_EQ(message.SameForAll, 1);
  EXPECT_EQ(message.AnalyseEach, 1);
}

TEST_F(SendOptionsTest, TheQuestionMarkButtonsFillTheirFieldFromTheAddressBook) {
  UseCCFields = 1;
  // The address book sits beside the module, one "name|address|" entry per line.
  corvane_test::WriteFile(harness.BesideModule("adr"), "Ann Smith|ann@example.org|\nDora|dora@example.org|\n");
  // Item 11 is the subject (5 plus the shift of 6). Item 9 is the BCC row's "(?)" button.
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    SetItemText(items, 11, "typed before");
    return 9;  // "(?)" of BCC
  });
  // Menu choice 1 is zero-based and so means the second entry, Dora. She is written into the field
  // as "name <address>".
  harness.ui.AnswerMenu(1);  // Enter on Dora
  // The dialog is shown again with the filled BCC field and the subject as typed.
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    EXPECT_STREQ(items[8].Data, "Dora <dora@example.org>");
    EXPECT_STREQ(items[11].Data, "typed before") << "the dialog comes back as the user left it";
    return 3;  // "(?)" of To
  });
  // Esc in the menu empties the field that asked for it. Button 28, send with the shift, then
  // closes after three dialogs in all.
  harness.ui.AnswerMenu(-1);  // Esc: the field is emptied
  harness.ui.AnswerDialog(28);
  EXPECT_EQ(SendOptions(panel.ForSending(), &message, "a.txt", false, false), 0);
  EXPECT_STREQ(message.BCC, "Dora <dora@example.org>");
  EXPECT_STREQ(message.To, "");
  EXPECT_STREQ(message.Subject, "typed before");
  EXPECT_EQ(harness.ui.Calls(UiCall::kDialog).size(), 3u);
}

// The short dialog has 15 items, or 21 with CC. Its target radios are 8 to 11 plus the shift, with
// edit 12 and OK at 13.
TEST_F(SendOptionsTest, TheShortDialogAsksForTheTargetSetOnly) {
  for (int use_cc : {0, 1}) {
    UseCCFields = use_cc;
    const int shift = use_cc ? 6 : 0;
    struct Case {
      const char* start;
      int preselected, chosen;
      const char* edit;
      const char* stored;
    } cases[] = {{"koi8-r", 8, 9, "", "Windows-1251"},
                 {"Windows-1251", 9, 10, "", ""},
                 {"", 10, 8, "", "koi8-r"},
                 {"us-ascii", 10, 11, "anything", "anything"}};
    for (const Case& c : cases) {
      CopyText(message.TargetCharset, c.start);
      harness.ui.Clear();
      harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
        SelectRadio(items, count, c.chosen + shift);
        SetItemText(items, 12 + shift, c.edit);
        return 13 + shift;
      });
      EXPECT_EQ(ShortSendOptions(panel.ForSending(), &message), 0);
      const UiCall* dialog = LastDialog();
      ASSERT_EQ(dialog->items.size(), use_cc ? 21u : 15u);
      EXPECT_EQ(dialog->height, 15);
      EXPECT_STREQ(dialog->items[0].Data, harness.Msg(163).c_str());
      EXPECT_EQ(Selected(dialog, 8 + shift, 4), c.preselected + shift) << c.start;
      EXPECT_STREQ(message.TargetCharset, c.stored) << c.start;
      EXPECT_TRUE(harness.ui.Errors().empty()) << "no check of the set here";
    }
  }
  // With no CC fields, 14 is Cancel, and it is returned as it is.
  harness.ui.AnswerDialog(14);
  UseCCFields = 0;
  EXPECT_EQ(ShortSendOptions(panel.ForSending(), &message), 14) << "Cancel";
}

}  // namespace
}  // namespace corvane
