// The IMAP4 folder list byte for byte against a scripted server: one LIST per pattern,
// the flags column, STATUS counts, and the empty list after a refused LIST.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "plugin/panel/folder_names.h"
#include "plugin/panel/panel_items.h"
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
    ASSERT_TRUE(OpenImapPanel(harness, peer));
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
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(OpenImapPanel(harness, peer));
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
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(OpenImapPanel(harness, peer));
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

// A server that writes names as literals, a folder named "..", and STATUS answers with
// the name unquoted: every folder is listed under a name that leads back to it, with
// its counts.
TEST_F(ImapFolderListTest, NamesAsLiteralsQuotedOrUnquotedAndTheFolderNamedDots) {
  peer.Send("* LIST () \"/\" {11}\r\nfolder\"name\r\n"
            "* LIST (\\HasNoChildren) \"/\" \"Folder With Spaces\"\r\n"
            "* LIST () \"/\" \"..\"\r\nCVL6 OK\r\n")
      .Expect("CVL7 STATUS \"folder\\\"name\" (MESSAGES RECENT UNSEEN)\r\n")
      .Send("* STATUS {11}\r\nfolder\"name (MESSAGES 2 RECENT 1 UNSEEN 0)\r\nCVL7 OK\r\n")
      .Expect("CVL8 STATUS \"Folder With Spaces\" (MESSAGES RECENT UNSEEN)\r\n")
      .Send("* STATUS Folder With Spaces (MESSAGES 1 RECENT 0 UNSEEN 1)\r\nCVL8 OK\r\n")
      .Expect("CVL9 STATUS \"..\" (MESSAGES RECENT UNSEEN)\r\n")
      .Send("* STATUS \"..\" (MESSAGES 5 RECENT 0 UNSEEN 4)\r\nCVL9 OK\r\n")
      .Expect("CVL10 SELECT \"..\"\r\n")
      .Send("* 0 EXISTS\r\nCVL10 OK\r\n")
      .Expect("CVL11 NOOP\r\n")
      .Send("CVL11 OK\r\n")
      .Expect("CVL12 STATUS \"..\" (MESSAGES)\r\n")
      .Send("* STATUS \"..\" (MESSAGES 0)\r\nCVL12 OK\r\n")
      .ExpectPrefix("CVL13 LOGOUT")
      .Send("CVL13 OK\r\n")
      .Close();
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(OpenImapPanel(harness, peer));
  ASSERT_EQ(panel.SetDirectory("Imap"), TRUE);
  EXPECT_TRUE(harness.ui.Errors().empty());
  EXPECT_EQ(Column(panel, "folder\"name", 1), "2");
  EXPECT_EQ(Column(panel, "folder\"name", 2), "1");
  EXPECT_EQ(Column(panel, "Folder With Spaces", 1), "1");
  EXPECT_EQ(Column(panel, "Folder With Spaces", 3), "1");
  EXPECT_EQ(Column(panel, "..~", 1), "5");
  EXPECT_EQ(Column(panel, "..~", 3), "4");

  ASSERT_EQ(panel.SetDirectory("..~"), TRUE) << "the folder named \"..\" is entered";
  EXPECT_EQ(panel.description().cur_dir, "..~");
  panel.Close();
  EXPECT_THAT(peer.Finish(), testing::IsEmpty());
}

// A server that offers LIST-STATUS gets one LIST per pattern that brings the counts
// along, and no STATUS command. The counts are found by the folder's name on the wire
// in whatever order they come (one for a folder not listed is passed over); a \Noselect
// or \NonExistent folder gets none and shows "?".
TEST(ImapListStatusTest, CountsComeWithTheListAndAreMatchedByName) {
  corvane_test::UsePrivateLockFolder();
  PluginHarness harness;
  struct Settings {
    Settings() {
      Timeout = 5;
      CopyText(IMAP_Inbox, "\"INBOX\";\"Lists/*\"");
    }
    ~Settings() {
      Timeout = kDefaultTimeout;
      CopyText(IMAP_Inbox, kDefaultImapInbox);
    }
  } settings;
  ScriptedPeer peer;
  peer.Send("* OK ready\r\n")
      .ExpectPrefix("CVL1 LOGIN ")
      .Send("CVL1 OK\r\n")
      .Expect("CVL2 CAPABILITY\r\n")
      .Send("* CAPABILITY IMAP4rev1 LIST-EXTENDED LIST-STATUS\r\nCVL2 OK\r\n")
      .Expect("CVL3 LIST \"\" \"INBOX\" RETURN (STATUS (MESSAGES RECENT UNSEEN))\r\n")
      .Send("* LIST (\\Marked) \"/\" \"INBOX\"\r\n* STATUS \"INBOX\" (MESSAGES 12 RECENT 1 UNSEEN 3)\r\nCVL3 OK\r\n")
      .Expect("CVL4 LIST \"\" \"Lists/*\" RETURN (STATUS (MESSAGES RECENT UNSEEN))\r\n")
      .Send("* LIST (\\Noselect \\HasChildren) \"/\" \"Lists/parent\"\r\n"
            "* LIST (\\NonExistent \\HasChildren) \"/\" \"Lists/gone\"\r\n"
            "* LIST () \"/\" \"Lists/&BB8EMAQ,BDoEMA-\"\r\n"
            "* LIST (\\HasNoChildren) \"/\" {9}\r\nLists/odd (\"CHILDINFO\" (\"SUBSCRIBED\"))\r\n"
            "* STATUS \"Lists/odd\" (MESSAGES 2 RECENT 0 UNSEEN 1)\r\n"
            "* STATUS \"Lists/&BB8EMAQ,BDoEMA-\" (MESSAGES 7 RECENT 0 UNSEEN 0)\r\n"
            "* STATUS \"Lists/other\" (MESSAGES 9 RECENT 9 UNSEEN 9)\r\n"
            "CVL4 OK done\r\n")
      .ExpectPrefix("CVL5 LOGOUT")
      .Send("CVL5 OK\r\n")
      .Close();
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(OpenImapPanel(harness, peer));
  ASSERT_EQ(panel.SetDirectory("Imap"), TRUE);
  EXPECT_TRUE(harness.ui.Errors().empty());
  ASSERT_EQ(panel.item_count(), 6);
  const std::string folder = platform::Utf8ToConsole("Lists/Папка");
  struct Expected {
    std::string name, flags, messages, recent, unseen;
  } expected[] = {{"INBOX", "!\xFA", "12", "1", "3"},
                  {"Lists/parent", "\xFA" "N", "?", "?", "?"},
                  {"Lists/gone", "\xFA" "N", "?", "?", "?"},
                  {folder, "\xFA\xFA", "7", "0", "0"},
                  {"Lists/odd", "\xFA\xFA", "2", "0", "1"}};
  for (const Expected& e : expected) {
    EXPECT_EQ(Column(panel, e.name, 0), e.flags) << e.name;
    EXPECT_EQ(Column(panel, e.name, 1), e.messages) << e.name;
    EXPECT_EQ(Column(panel, e.name, 2), e.recent) << e.name;
    EXPECT_EQ(Column(panel, e.name, 3), e.unseen) << e.name;
  }
  bool listing_shown = false;
  for (const host::UiCall* box : harness.ui.StatusBoxes()) listing_shown |= box->texts.at(1) == harness.Msg(154);
  EXPECT_TRUE(listing_shown);
  EXPECT_TRUE(harness.ui.screen().empty());
  panel.Close();
  EXPECT_THAT(peer.Finish(), testing::IsEmpty());
}

TEST(FolderNamesTest, ShownNamesLeadBackToExactlyOneFolder) {
  struct Case {
    const char* folder;
    const char* shown;
  } cases[] = {{"..", "..~"}, {".", ".~"}, {"..~", "..~~"}, {".~~", ".~~~"},
               {"...", "..."}, {"~", "~"}, {"a..", "a.."}, {"..a", "..a"}, {"INBOX", "INBOX"}};
  for (const Case& c : cases) {
    char shown[260];
    char back[260];
    ShownFolderName(c.folder, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown) << c.folder;
    ServerFolderName(shown, back, sizeof back);
    EXPECT_STREQ(back, c.folder) << c.folder;
  }
}

// A folder list of 100,000 folders is read in one pass, and the round of STATUS
// commands after it, sent together, shows its bar and ends at the break key.
TEST(ImapHugeFolderListTest, ReadQuicklyAndCancelledByTheBreakKey) {
  corvane_test::UsePrivateLockFolder();
  PluginHarness harness;
  struct Settings {
    Settings() {
      Timeout = 3600;  // only the break key can end the wait below
      CopyText(IMAP_Inbox, "*");
    }
    ~Settings() {
      Timeout = kDefaultTimeout;
      CopyText(IMAP_Inbox, kDefaultImapInbox);
    }
  } settings;
  constexpr int kFolders = 100000;
  std::string list;
  for (int f = 0; f < kFolders; ++f) list += "* LIST (\\HasNoChildren) \"/\" \"Folder " + std::to_string(f) + "\"\r\n";
  list += "CVL3 OK List completed.\r\n";
  ScriptedPeer peer;
  peer.Send("* OK ready\r\n")
      .ExpectPrefix("CVL1 LOGIN ")
      .Send("CVL1 OK\r\n")
      .Expect("CVL2 CAPABILITY\r\n")
      .Send("* CAPABILITY IMAP4rev1\r\nCVL2 OK\r\n")
      .Expect("CVL3 LIST \"\" *\r\n")
      .Send(list)
      .Expect("CVL4 STATUS \"Folder 0\" (MESSAGES RECENT UNSEEN)\r\n")
      .Send("* STATUS \"Folder 0\" (MESSAGES 7 RECENT 0 UNSEEN 0)\r\nCVL4 OK\r\n")
      .ExpectPrefix("CVL5 STATUS \"Folder 1\" ");  // and no answer
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(OpenImapPanel(harness, peer));
  std::thread breaker([&] {
    // The STATUS commands go out in a window of 64; the one after the window goes out
    // once the first answer was read.
    for (int waited = 0; peer.lines().size() < 3 + 64 + 1 && waited < 20000; waited += 10) platform::SleepMs(10);
    panel.ProcessEvent(FE_BREAK, nullptr);
  });
  panel.SetDirectory("Imap");
  breaker.join();

  const std::vector<ScriptedPeer::TimedLine> lines = peer.lines();
  ASSERT_GE(lines.size(), 3u + 64 + 1) << testing::PrintToString(peer.Finish()) << testing::PrintToString(harness.ui.Errors());
  // From the LIST going out to the first STATUS: the whole list sent, received and read.
  // A generous bound, far below the minute a walk from the top for each line took.
  EXPECT_LT(lines[3].ms - lines[2].ms, 20000.0) << "the list is read in time linear in its size";
  RecordProperty("list_to_first_status_ms", std::to_string(lines[3].ms - lines[2].ms));
  ASSERT_EQ(panel.item_count(), kFolders + 1);
  EXPECT_EQ(Column(panel, "Folder 0", 1), "7");
  EXPECT_EQ(Column(panel, "Folder 1", 1), "?");
  EXPECT_EQ(Column(panel, "Folder 99999", 1), "?");
  EXPECT_TRUE(harness.ui.Errors().empty()) << "the cancel the user asked for needs no error box";
  bool bar_shown = false;
  for (const host::UiCall* box : harness.ui.StatusBoxes()) {
    for (const std::string& text : box->texts) bar_shown |= text.find("1/100000") != std::string::npos;
  }
  EXPECT_TRUE(bar_shown);
  EXPECT_TRUE(harness.ui.screen().empty());
  panel.Close();
  peer.Finish();
}

// The huge folder list again from a server that offers LIST-STATUS: the counts of all
// 100,000 folders come in the one answer; a list cut off by the break key leaves an
// empty panel, without an error box.
class ImapHugeListWithCountsTest : public testing::Test {
 protected:
  static constexpr int kFolders = 100000;
  ImapHugeListWithCountsTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 3600;  // only the break key can end a wait
    CopyText(IMAP_Inbox, "*");
    // The logout comes after the whole list was read, which a slow build takes long for.
    peer.set_expect_limit_ms(300000);
    peer.Send("* OK ready\r\n")
        .ExpectPrefix("CVL1 LOGIN ")
        .Send("CVL1 OK\r\n")
        .Expect("CVL2 CAPABILITY\r\n")
        .Send("* CAPABILITY IMAP4rev1 LIST-STATUS\r\nCVL2 OK\r\n")
        .Expect("CVL3 LIST \"\" * RETURN (STATUS (MESSAGES RECENT UNSEEN))\r\n");
  }
  ~ImapHugeListWithCountsTest() override {
    Timeout = kDefaultTimeout;
    CopyText(IMAP_Inbox, kDefaultImapInbox);
  }
  // The answers for folders [first, last): each folder's LIST, then its STATUS.
  static std::string Answers(int first, int last) {
    std::string list;
    for (int f = first; f < last; ++f) {
      const std::string name = "\"Folder " + std::to_string(f) + "\"";
      list += "* LIST (\\HasNoChildren) \"/\" " + name + "\r\n* STATUS " + name + " (MESSAGES " +
              std::to_string(f) + " RECENT 0 UNSEEN " + std::to_string(f % 7) + ")\r\n";
    }
    return list;
  }
  // Enters the mailbox of a server that lists `folders` folders, with their counts, and
  // then takes the logout; gives what entering gave.
  int EnterAfterTheWholeList(int folders) {
    peer.Send(Answers(0, folders) + "CVL3 OK List completed.\r\n")
        .ExpectPrefix("CVL4 LOGOUT")
        .Send("CVL4 OK\r\n")
        .Close();
    if (!OpenImapPanel(harness, peer)) return -1;
    return harness.host.panel().SetDirectory("Imap");
  }
  ScriptedPeer peer;
  PluginHarness harness;
};

TEST_F(ImapHugeListWithCountsTest, EveryFolderCountedFromTheOneAnswer) {
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_EQ(EnterAfterTheWholeList(kFolders), TRUE);
  EXPECT_TRUE(harness.ui.Errors().empty());
  ASSERT_EQ(panel.item_count(), kFolders + 1);
  for (int f : {0, 1, 50000, 99999}) {
    const std::string name = "Folder " + std::to_string(f);
    EXPECT_EQ(Column(panel, name, 1), std::to_string(f)) << name;
    EXPECT_EQ(Column(panel, name, 3), std::to_string(f % 7)) << name;
  }
  panel.Close();
  EXPECT_THAT(peer.Finish(300000), testing::IsEmpty());
}

TEST_F(ImapHugeListWithCountsTest, MoreFoldersThanAListingHoldsAreToldOnce) {
  const int folders = kMostListedItems + 1;
  host::PluginPanel& panel = harness.host.panel();
  EnterAfterTheWholeList(folders);
  EXPECT_LE(panel.item_count(), 1) << "no folder of a list cut short";
  EXPECT_THAT(harness.ui.Errors(),
              testing::ElementsAre(testing::HasSubstr("lists " + std::to_string(folders) + " folders")));
  panel.Close();
  EXPECT_THAT(peer.Finish(300000), testing::IsEmpty());
}

TEST_F(ImapHugeListWithCountsTest, CutOffByTheBreakKey) {
  std::atomic<bool> half_sent{false};
  peer.Send(Answers(0, kFolders / 2)).Do([&] { half_sent = true; }).Pause(60000);
  host::PluginPanel& panel = harness.host.panel();
  ASSERT_TRUE(OpenImapPanel(harness, peer));
  std::thread breaker([&] {
    for (int waited = 0; !half_sent && waited < 20000; waited += 10) platform::SleepMs(10);
    platform::SleepMs(200);
    panel.ProcessEvent(FE_BREAK, nullptr);
  });
  panel.SetDirectory("Imap");
  breaker.join();
  EXPECT_EQ(panel.item_count(), 1) << "only \"..\"";
  EXPECT_TRUE(harness.ui.Errors().empty()) << "the cancel the user asked for needs no error box";
  bool listing_shown = false;
  for (const host::UiCall* box : harness.ui.StatusBoxes()) listing_shown |= box->texts.at(1) == harness.Msg(154);
  EXPECT_TRUE(listing_shown);
  EXPECT_TRUE(harness.ui.screen().empty());
  panel.Close();
  peer.Finish(100);
}

}  // namespace
}  // namespace corvane
