// A folder whose message count no listing can hold, as STATUS MESSAGES or SELECT's
// EXISTS announce it: refused once with the figure, never an empty listing without a
// word.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/shell/plugin_settings.h"
#include "tests/panel/panel_test_support.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ScriptedPeer;

TEST(ImapMessageCountTest, ACountNoListingCanHoldIsRefusedOnce) {
  struct Case {
    const char* exists;  // in SELECT's answer
    std::string status;  // the answer to STATUS (MESSAGES)
    const char* figure;  // as the message shows it
  } cases[] = {
      {"3", "* STATUS \"INBOX\" (MESSAGES 2147483647)\r\nCVL7 OK\r\n", "2147483647"},
      {"3", "* STATUS \"INBOX\" (MESSAGES 4294967295)\r\nCVL7 OK\r\n", "4294967295"},
      {"3", "* STATUS \"INBOX\" (MESSAGES -2)\r\nCVL7 OK\r\n", "-2"},
      {"2147483647", "CVL7 NO not now\r\n", "2147483647"},  // the count of SELECT then stands
  };
  corvane_test::UsePrivateLockFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    PluginHarness harness;
    Timeout = 5;
    ScriptedPeer peer;
    peer.Send("* OK ready\r\n")
        .ExpectPrefix("CVL1 LOGIN ")
        .Send("CVL1 OK\r\n")
        .Expect("CVL2 CAPABILITY\r\n")
        .Send("* CAPABILITY IMAP4rev1\r\nCVL2 OK\r\n")
        .Expect("CVL3 LIST \"\" \"INBOX\"\r\n")
        .Send("* LIST () \"/\" \"INBOX\"\r\nCVL3 OK\r\n")
        .Expect("CVL4 STATUS \"INBOX\" (MESSAGES RECENT UNSEEN)\r\n")
        .Send("* STATUS \"INBOX\" (MESSAGES 3 RECENT 0 UNSEEN 0)\r\nCVL4 OK\r\n")
        .Expect("CVL5 SELECT \"INBOX\"\r\n")
        .Send(std::string("* ") + c.exists + " EXISTS\r\nCVL5 OK\r\n")
        .Expect("CVL6 NOOP\r\n")
        .Send("CVL6 OK\r\n")
        .Expect("CVL7 STATUS \"INBOX\" (MESSAGES)\r\n")
        .Send(c.status)
        .ExpectPrefix("CVL8 LOGOUT")
        .Send("CVL8 OK\r\n")
        .Close();
    host::PluginPanel& panel = harness.host.panel();
    ASSERT_TRUE(OpenImapPanel(harness, peer));
    ASSERT_EQ(panel.SetDirectory("Imap"), TRUE);
    panel.SetDirectory("INBOX");
    EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{std::string("The server announces ") + c.figure +
                                                            " messages; a listing holds at most 1000000."});
    EXPECT_EQ(panel.item_count(), 1) << "only \"..\"";
    panel.Close();
    EXPECT_THAT(peer.Finish(), testing::IsEmpty()) << "no FETCH for any of them";
  }
  Timeout = kDefaultTimeout;
}

}  // namespace
}  // namespace corvane
