// The mailbox list through the entry points: its keys, deleting accounts, and what
// the root leaves to the host.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/panel/panel_test_support.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using host::UiCall;

// Items of the mailbox settings dialog.
enum { kMailboxName = 2, kUserName = 4, kEMail = 6, kSmtpServer = 12, kPopServer = 22, kMailboxOk = 31 };

// Each test starts with a panel opened at the root after two mailboxes, Home and Work, have been
// added. The harness records every message, dialog and menu the plugin shows, so tests can check
// and answer them.
class RootKeysTest : public testing::Test {
 protected:
  RootKeysTest() {
    AddMailbox({.name = "Home"});
    AddMailbox({.name = "Work"});
    EXPECT_TRUE(panel().Open());
  }
  host::PluginPanel& panel() { return harness.host.panel(); }
  // File names of the panel items in panel order, with ".." at index 0.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < panel().item_count(); ++i) names.push_back(panel().item(i).FindData.cFileName);
    return names;
  }
  PluginHarness harness;
};

TEST_F(RootKeysTest, AboutBoxAndAddressBook) {
  // Plain F3 at the root shows exactly one message, with one button and six lines, which are
  // checked below.
  EXPECT_EQ(panel().ProcessKey(VK_F3, 0), TRUE);
  ASSERT_EQ(harness.ui.calls.size(), 1u);
  const UiCall& about = harness.ui.calls[0];
  EXPECT_EQ(about.kind, UiCall::kMessage);
  EXPECT_EQ(about.flags, 0u);
  EXPECT_EQ(about.buttons, 1);
  ASSERT_EQ(about.texts.size(), 6u);
  EXPECT_EQ(about.texts[0], harness.Msg(258));
  EXPECT_EQ(about.texts[1], "");
  // rfind with position 0 checks that the line starts with the text.
  EXPECT_EQ(about.texts[2].rfind("Corvane v", 0), 0u) << about.texts[2];
  EXPECT_NE(about.texts[3], "");
  EXPECT_EQ(about.texts[3].find('$'), std::string::npos);
  EXPECT_EQ(about.texts[5], harness.Msg(11));

  harness.ui.Clear();
  // The address book file is written before Shift+F1 so that the menu has an entry to show.
  corvane_test::WriteFile(harness.BesideModule("adr"), "Ann|ann@example.org|friend\n");
  EXPECT_EQ(panel().ProcessKey(VK_F1, PKF_SHIFT), TRUE);
  ASSERT_EQ(harness.ui.Calls(UiCall::kMenu).size(), 1u);
  EXPECT_EQ(harness.ui.Calls(UiCall::kMenu)[0]->title, harness.Msg(126));
  EXPECT_EQ(harness.ui.Calls(UiCall::kMenu)[0]->help, "AdrBook");
  EXPECT_NE(harness.ui.Calls(UiCall::kMenu)[0]->texts.at(0).find("ann@example.org"), std::string::npos);
}

TEST_F(RootKeysTest, KeysOfOtherLevelsAreLeftToTheHost) {
  struct Key {
    int key;
    unsigned state;
  } keys[] = {{VK_F7, 0},         {VK_F6, PKF_ALT},      {VK_F5, PKF_SHIFT}, {0x52, PKF_CONTROL},
              {VK_F3, PKF_SHIFT}, {VK_F7, PKF_SHIFT},    {VK_F3, PKF_ALT},   {VK_F4, PKF_CONTROL},
              {VK_F3, PKF_SHIFT | PKF_CONTROL}};
  // Every combination must return FALSE so the host handles it, and none may show any UI. The key
  // and state are printed for any one that fails.
  for (const Key& k : keys) EXPECT_EQ(panel().ProcessKey(k.key, k.state), FALSE) << k.key << " " << k.state;
  EXPECT_TRUE(harness.ui.calls.empty());
  std::string dest = harness.dir.path();
  // Copying out of the root gives 0 and shows nothing.
  EXPECT_EQ(panel().GetFiles(false, &dest), 0) << "nothing to copy at the root";
  EXPECT_TRUE(harness.ui.calls.empty());
}

TEST_F(RootKeysTest, NewAndEditedMailboxesAppearInTheList) {
  // The callback fills in the new mailbox's fields and returns the OK item, as if the user had
  // confirmed.
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    host::SetItemText(items, kMailboxName, "Added");
    host::SetItemText(items, kUserName, "Ann");
    host::SetItemText(items, kEMail, "ann@example.org");
    host::SetItemText(items, kSmtpServer, "smtp.example.org");
    host::SetItemText(items, kPopServer, "pop.example.org");
    return kMailboxOk;
  });
  EXPECT_EQ(panel().ProcessKey(VK_F4, PKF_SHIFT), TRUE);
  // The new mailbox appears after ".." and before Home and Work, in name order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"..", "Added", "Home", "Work"}));
  // Column 0 of the new row shows the POP server entered in the dialog.
  EXPECT_EQ(Column(panel(), "Added", 0), "pop.example.org");

  // F4 edits the mailbox under the cursor: the dialog shows it, and a new name moves it.
  ASSERT_TRUE(panel().SetCurrent("Work"));
  std::string shown;
  harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
    // Captures the name the dialog opened with, which proves that F4 edits the mailbox under the
    // cursor.
    shown = items[kMailboxName].Data;
    host::SetItemText(items, kMailboxName, "Office");
    return kMailboxOk;
  });
  EXPECT_EQ(panel().ProcessKey(VK_F4, 0), TRUE);
  EXPECT_EQ(shown, "Work");
  EXPECT_EQ(Names(), (std::vector<std::string>{"..", "Added", "Home", "Office"}));

  // On "..": no dialog, the list is read again all the same.
  harness.ui.Clear();
  // Index 0 is the ".." item.
  panel().SetCurrent(0);
  EXPECT_EQ(panel().ProcessKey(VK_F4, 0), TRUE);
  EXPECT_TRUE(harness.ui.Calls(UiCall::kDialog).empty());
}

TEST_F(RootKeysTest, DeletingMailboxesAsksOnceAlsoInSilentMode) {
  panel().Select("Home");
  panel().Select("Work");
  // Answering the question with button 1 keeps both mailboxes, and DeleteFiles returns FALSE even
  // though OPM_SILENT was passed.
  harness.ui.AnswerMessage(1);
  EXPECT_EQ(panel().DeleteFiles(OPM_SILENT), FALSE);
  ASSERT_EQ(harness.ui.Questions().size(), 1u);
  EXPECT_EQ(harness.ui.Questions()[0]->texts,
            (std::vector<std::string>{harness.Msg(18), harness.Msg(19), harness.Msg(11), harness.Msg(12)}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"..", "Home", "Work"}));

  harness.ui.Clear();
  harness.ui.AnswerMessage(0);
  EXPECT_EQ(panel().DeleteFiles(), TRUE);
  // Two selected mailboxes still give a single question, and answering it with button 0 removes
  // both.
  EXPECT_EQ(harness.ui.Questions().size(), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{".."}));
}

}  // namespace
}  // namespace corvane
