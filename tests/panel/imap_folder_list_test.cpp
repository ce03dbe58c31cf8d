// The IMAP4 folder list byte for byte against a scripted server: one LIST per pattern,
// the flags column, STATUS counts, and the empty list after a refused LIST.
#include <string>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/panel/panel_test_support.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ScriptedPeer;

class ImapFolderListTest : public testing::Test {
 protected:
  ImapFolderListTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 5;
    CopyText(IMAP_Inbox, "\"INBOX\";\"Lists/*\"");
    peer.Send("* OK ready\r\n")
        .ExpectPrefix("CVL1 LOGIN ")
        .Send("CVL1 OK\r\n")
        .Expect("CVL2 CAPABILITY\r\n")
        .Send("* CAPABILITY IMAP4rev1\r\nCVL2 OK\r\n")
        .Expect("CVL3 LIST \"\" \"INBOX\"\r\n")
        .Send("* LIST (\\Marked \\Noselect) \"/\" \"INBOX\"\r\n* LIST () \"/\" Other\r\n* LIST\r\nCVL3 OK\r\n")
        .Expect("CVL4 STATUS \"INBOX\" (MESSAGES RECENT UNSEEN)\r\n")
        .Send("* STATUS \"INBOX\" (MESSAGES 12 RECENT 1 UNSEEN 3)\r\nCVL4 OK\r\n")
        .Expect("CVL5 STATUS \"Other\" (MESSAGES RECENT UNSEEN)\r\n")
        .Send("CVL5 NO no such thing\r\n")
        .Expect("CVL6 LIST \"\" \"Lists/*\"\r\n");
  }
  ~ImapFolderListTest() override {
    Timeout = kDefaultTimeout;
    CopyText(IMAP_Inbox, kDefaultImapInbox);
  }
  void Enter() {
    peer.ExpectPrefix("CVL7 LOGOUT").Send("* BYE\r\nCVL7 OK\r\n").Close();
    peer.Start();
    AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = peer.port()});
    ASSERT_TRUE(harness.host.panel().Open());
    harness.host.panel().SetDirectory("Imap");
  }
  ScriptedPeer peer;
  PluginHarness harness;
};

TEST_F(ImapFolderListTest, FoldersOfEveryPatternWithFlagsAndCounts) {
  peer.Send("* LIST (\\HasNoChildren) \".\" \"Lists/corvane\"\r\nCVL6 OK\r\n")
      .Expect("CVL7 STATUS \"Lists/corvane\" (MESSAGES RECENT UNSEEN)\r\n")
      .Send("* STATUS \"Lists/corvane\" (MESSAGES 0 RECENT 0 UNSEEN 0)\r\nCVL7 OK\r\n");
  // The logout comes one tag later.
  peer.ExpectPrefix("CVL8 LOGOUT").Send("CVL8 OK\r\n").Close();
  peer.Start();
  AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = peer.port()});
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(panel.Open());
  ASSERT_EQ(panel.SetDirectory("Imap"), TRUE);
  EXPECT_TRUE(harness.ui.Errors().empty());
  ASSERT_EQ(panel.item_count(), 4);
  EXPECT_EQ(Column(panel, "INBOX", 0), "!N");
  EXPECT_EQ(Column(panel, "INBOX", 1), "12");
  EXPECT_EQ(Column(panel, "INBOX", 2), "1");
  EXPECT_EQ(Column(panel, "INBOX", 3), "3");
  EXPECT_EQ(Column(panel, "Other", 0), "\xFA\xFA");
  EXPECT_EQ(Column(panel, "Other", 1), "?") << "a refused STATUS leaves the counts unknown";
  EXPECT_EQ(Column(panel, "Lists/corvane", 1), "0");
  // Status window 154 was shown and is gone.
  bool listing_shown = false;
  for (const host::UiCall* box : harness.ui.StatusBoxes()) listing_shown |= box->texts.at(1) == harness.Msg(154);
  EXPECT_TRUE(listing_shown);
  EXPECT_TRUE(harness.ui.screen().empty());
  panel.Close();
  EXPECT_THAT(peer.Finish(), testing::IsEmpty());
}

// A count longer than three cells widens its column; none is ever cut.
TEST_F(ImapFolderListTest, LongCountsWidenTheirColumns) {
  peer.Send("* LIST () \"/\" \"Lists/big\"\r\nCVL6 OK\r\n")
      .Expect("CVL7 STATUS \"Lists/big\" (MESSAGES RECENT UNSEEN)\r\n")
      .Send("* STATUS \"Lists/big\" (MESSAGES 4294967295 RECENT 0 UNSEEN 1000)\r\nCVL7 OK\r\n");
  peer.ExpectPrefix("CVL8 LOGOUT").Send("CVL8 OK\r\n").Close();
  peer.Start();
  AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = peer.port()});
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(panel.Open());
  ASSERT_EQ(panel.SetDirectory("Imap"), TRUE);
  EXPECT_EQ(Column(panel, "Lists/big", 1), "4294967295");
  EXPECT_EQ(Column(panel, "Lists/big", 3), "1000");
  EXPECT_EQ(Column(panel, "INBOX", 1), "12");
  EXPECT_EQ(panel.description().modes.at(2).column_widths, "0,2,10,3,4");
  panel.Close();
  EXPECT_THAT(peer.Finish(), testing::IsEmpty());
}

TEST_F(ImapFolderListTest, RefusedLastListShowsItsErrorAndAnEmptyList) {
  peer.Send("CVL6 NO not allowed\r\n");
  Enter();
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_EQ(harness.ui.Errors().size(), 1u);
  EXPECT_EQ(harness.ui.Errors()[0], "LIST" + harness.Msg(151));
  EXPECT_EQ(panel.item_count(), 1) << "only \"..\"";
  EXPECT_EQ(panel.view_mode(), 2);
  EXPECT_EQ(panel.description().modes.at(2).column_widths, "0,2,3,3,3");
  panel.Close();
  EXPECT_THAT(peer.Finish(), testing::IsEmpty());
}

}  // namespace
}  // namespace corvane
