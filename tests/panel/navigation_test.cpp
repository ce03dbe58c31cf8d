// The panel object at its root: what it tells the host, how it refuses directories
// and the login question.
#include <string>

#include <gtest/gtest.h>

#include "plugin/panel/corvane.h"
#include "plugin/panel/navigation.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "tests/panel/panel_test_support.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using host::UiCall;

TEST(PanelRootTest, ListsMailboxesWithTheirServerAndDefaultMark) {
  PluginHarness harness;
  AddMailbox({.name = "Work", .server = "mail.example.org"});
  AddMailbox({.name = "Home", .server = "pop.example.net", .is_default = 1});
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(panel.Open());
  // The parent entry comes first, so two mailboxes make three items. Each mailbox is a directory
  // whose first column shows its server, with " (default)" added for the default one.
  ASSERT_EQ(panel.item_count(), 3);  // "..", then the mailboxes
  EXPECT_EQ(Column(panel, "Home", 0), "pop.example.net (default)");
  EXPECT_EQ(Column(panel, "Work", 0), "mail.example.org");
  EXPECT_EQ(panel.item(panel.Find("Work")).FindData.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);

  const host::PanelDescription& d = panel.description();
  EXPECT_EQ(d.title, " " + harness.Msg(86) + " ");
  EXPECT_EQ(d.cur_dir, "");
  EXPECT_EQ(d.flags, 348u);
  EXPECT_EQ(d.start_mode, '0');
  EXPECT_EQ(d.start_sort_mode, SM_NAME);
  // The root offers three view modes, each with its own column types. Only the second is checked
  // for a detailed status line.
  ASSERT_EQ(d.modes.size(), 3u);
  EXPECT_EQ(d.modes[0].column_types, "N,C0");
  EXPECT_EQ(d.modes[0].column_titles, (std::vector<std::string>{harness.Msg(40), harness.Msg(41)}));
  EXPECT_EQ(d.modes[1].column_types, "N,S,C0,C1,C2");
  EXPECT_EQ(d.modes[1].column_titles, (std::vector<std::string>{harness.Msg(42), harness.Msg(43), harness.Msg(44),
                                                                 harness.Msg(109), harness.Msg(110)}));
  EXPECT_TRUE(d.modes[1].detailed_status);
  EXPECT_EQ(d.modes[2].column_types, "N,C0,C1,C2,C3");
  // Key bar of the root: F3 shows the about box, Shift+F4 makes a mailbox, F5-F7 hidden.
  EXPECT_EQ(d.key_bar[0][2], harness.Msg(257));
  // An empty string hides a key's label. A missing value leaves the host's own label in place, as
  // index 7 shows.
  EXPECT_EQ(d.key_bar[0][6], "");
  EXPECT_EQ(d.key_bar[3][3], harness.Msg(170));
  EXPECT_EQ(d.key_bar[3][0], harness.Msg(172));
  EXPECT_FALSE(d.key_bar[0][7].has_value());  // F8 keeps the host's label
}

// Titles follow the order of the column types. Lower-case "n" and "s" still match the name and
// size titles. The sixth column gets no title: its slot is null.
TEST(PanelRootTest, SixColumnsGetTitlesForTheFirstFiveOnly) {
  PluginHarness harness;
  const char* titles[64];
  MessageColumnTitles("C2,n,s,C0,C1,C0", titles);
  EXPECT_EQ(std::string(titles[0]), harness.Msg(110));
  EXPECT_EQ(std::string(titles[1]), harness.Msg(42));
  EXPECT_EQ(std::string(titles[2]), harness.Msg(43));
  EXPECT_EQ(std::string(titles[4]), harness.Msg(109));
  EXPECT_EQ(titles[5], nullptr);
}

// Each refused name returns FALSE and leaves the current directory at the root. The cases are a
// search pass into an existing mailbox, a backslash, a name differing only in case, and an unknown
// name. None of them shows anything to the user.
TEST(PanelRootTest, DirectoriesThatAreRefusedChangeNothing) {
  PluginHarness harness;
  AddMailbox({.name = "Home"});
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(panel.Open());
  struct Case {
    const char* dir;
    int op_mode;
  } cases[] = {{"Home", OPM_FIND}, {"\\", 0}, {"home", 0}, {"Nowhere", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(panel.SetDirectory(c.dir, c.op_mode), FALSE) << c.dir;
    EXPECT_EQ(panel.description().cur_dir, "") << c.dir;
  }
  EXPECT_TRUE(harness.ui.calls.empty()) << "nothing is shown or asked";

  // ".." at the root asks the host to close the plugin panel.
  EXPECT_EQ(panel.SetDirectory(".."), TRUE);
  EXPECT_FALSE(panel.is_open());
  ASSERT_FALSE(panel.control_log().empty());
  EXPECT_EQ(panel.control_log().back().command, FCTL_CLOSEPLUGIN);
  EXPECT_EQ(panel.control_log().back().text, "..");
}

// Each protocol reports its own connection message, 23 for POP3 and 149 for IMAP4, exactly once.
// The panel falls back to the mailbox list with no status window left on screen.
TEST(PanelRootTest, UnreachableServerIsReportedAndThePanelStaysAtTheRoot) {
  PluginHarness harness;
  // Port 1 on the loopback refuses at once.
  AddMailbox({.name = "Pop", .type = kMailboxPop3, .port = 1});
  AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = 1});
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(panel.Open());
  struct Case {
    const char* box;
    int message;
  } cases[] = {{"Pop", 23}, {"Imap", 149}};
  for (const Case& c : cases) {
    // Recorded calls are cleared so that each case counts only its own errors.
    harness.ui.Clear();
    EXPECT_EQ(panel.SetDirectory(c.box), FALSE);
    ASSERT_EQ(harness.ui.Errors().size(), 1u) << c.box;
    EXPECT_EQ(harness.ui.Errors()[0], harness.Msg(c.message));
    EXPECT_EQ(panel.description().cur_dir, "");
    EXPECT_NE(panel.Find("Pop"), -1) << "the mailbox list is shown again";
    EXPECT_TRUE(harness.ui.screen().empty());
  }
}

TEST(AskLoginTest, AsksOnlyForMissingCredentialsAndNeverStoresThem) {
  PluginHarness harness;
  AddMailbox({.name = "Full"});
  AddMailbox({.name = "NoPassword", .password = ""});
  Corvane panel;
  ASSERT_EQ(panel.MailboxCount, 2);
  MailboxAccount* full = &panel.MailboxList[0];
  MailboxAccount* no_password = &panel.MailboxList[1];
  ASSERT_STREQ(no_password->MailboxName, "NoPassword");

  // An account whose login and password are both stored returns 0 without any dialog.
  EXPECT_EQ(AskLogin(&panel, full), 0);
  EXPECT_TRUE(harness.ui.calls.empty());

  // The answer types into item 1, the password field, and closes the dialog through item 4.
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    host::SetItemText(items, 1, "typed password");
    return 4;
  });
  EXPECT_EQ(AskLogin(&panel, no_password), 0);
  const UiCall& dialog = harness.ui.calls.at(0);
  EXPECT_EQ(dialog.width, 45);
  EXPECT_EQ(dialog.height, 8);
  EXPECT_EQ(dialog.help, "Contents");
  EXPECT_EQ(dialog.items[0].Focus, 0);
  EXPECT_EQ(dialog.items[1].Focus, 1) << "the login is known: the focus is on the password";
  EXPECT_EQ(dialog.items[1].Type, DI_PSWEDIT);
  // The typed password lives only in SessionPassword, and the stored login is copied into
  // SessionLogin. The stored Password stays empty, so nothing typed is saved with the account.
  EXPECT_STREQ(no_password->SessionPassword, "typed password");
  EXPECT_STREQ(no_password->SessionLogin, "user");
  EXPECT_STREQ(no_password->Password, "");

  // A cancelled dialog returns -1. SessionPassword is emptied first, so the final check cannot
  // pass on the value left over from the previous call.
  harness.ui.AnswerDialog(-1);
  no_password->SessionPassword[0] = '\0';
  EXPECT_EQ(AskLogin(&panel, no_password), -1);
  EXPECT_STREQ(no_password->SessionPassword, "");
}

}  // namespace
}  // namespace corvane
