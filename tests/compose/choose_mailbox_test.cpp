// The choice of the mailbox a message is sent from, when the sender stands in none.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/compose/choose_mailbox.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "tests/panel/panel_test_support.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using host::UiCall;

TEST(ChooseMailboxTest, NoneOneOrAMenuWithTheDefaultPreselected) {
  PluginHarness harness;
  {
    Corvane panel;
    EXPECT_EQ(ChooseMailbox(panel.ForSending()), 1);
  }
  AddMailbox({.name = "A"});
  {
    Corvane panel;
    EXPECT_EQ(ChooseMailbox(panel.ForSending()), 0);
    EXPECT_EQ(panel.Sending.CurrentMailbox, &panel.MailboxList[0]);
    EXPECT_TRUE(harness.ui.calls.empty());
  }
  AddMailbox({.name = "B", .is_default = 1});
  AddMailbox({.name = "C"});
  Corvane panel;
  harness.ui.AnswerMenu(2);
  EXPECT_EQ(ChooseMailbox(panel.ForSending()), 0);
  EXPECT_STREQ(panel.Sending.CurrentMailbox->MailboxName, "C");
  const UiCall& menu = harness.ui.calls.at(0);
  EXPECT_EQ(menu.title, harness.Msg(108));
  EXPECT_EQ(menu.flags, static_cast<uint32_t>(FMENU_AUTOHIGHLIGHT));
  EXPECT_EQ(menu.texts, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(menu.menu_items[0].Selected);
  EXPECT_TRUE(menu.menu_items[1].Selected);
  // The preselected mailbox carries a mark, so it shows wherever the cursor is.
  EXPECT_EQ(menu.menu_items[0].Checked, 0);
  EXPECT_EQ(menu.menu_items[1].Checked, 1);
  EXPECT_EQ(menu.menu_items[2].Checked, 0);
  harness.ui.AnswerMenu(-1);
  EXPECT_EQ(ChooseMailbox(panel.ForSending()), 1);

  // Without a default the first mailbox is preselected and marked.
  WriteInt(HKEY_CURRENT_USER_ROOT, MailboxesPath, "B", "Default", 0);
  Corvane no_default;
  harness.ui.Clear();
  harness.ui.AnswerMenu(-1);
  EXPECT_EQ(ChooseMailbox(no_default.ForSending()), 1);
  const UiCall& plain = harness.ui.calls.at(0);
  EXPECT_TRUE(plain.menu_items[0].Selected);
  EXPECT_EQ(plain.menu_items[0].Checked, 1);
  EXPECT_EQ(plain.menu_items[1].Checked + plain.menu_items[2].Checked, 0);
}

}  // namespace
}  // namespace corvane
