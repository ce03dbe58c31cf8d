// The break key (Esc, Ctrl+C) through the entry points, as the host delivers it from
// its own thread: it ends a wait for the server or for another session's lock, and
// the cancel the user asked for ends quietly, with no error box.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/named_lock.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/panel/panel_test_support.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ScriptedPeer;
using Clock = std::chrono::steady_clock;

// Only the break key can end these waits: a broken cancel hangs the test.
class UserBreakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane_test::UsePrivateLockFolder();
    Timeout = 3600;
  }
  void TearDown() override { Timeout = kDefaultTimeout; }

  // Enters the mailbox on this thread while another thread presses the break key
  // once `ready` answers true; gives SetDirectory's result.
  template <typename Ready>
  int EnterAndBreak(const char* box, Ready ready) {
    std::atomic<bool> stop{false};
    std::thread breaker([&] {
      auto start = Clock::now();
      while (!stop && !ready() && Clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (stop) return;
      broken_at_ = Clock::now();
      panel().ProcessEvent(FE_BREAK, nullptr);
    });
    int result = panel().SetDirectory(box);
    returned_at_ = Clock::now();
    stop = true;
    breaker.join();
    return result;
  }
  host::PluginPanel& panel() { return harness_.host.panel(); }

  PluginHarness harness_;
  Clock::time_point broken_at_, returned_at_;
};

TEST_F(UserBreakTest, ABreakWhileConnectingEndsTheWaitWithoutAnErrorBox) {
  // The servers accept the connection and never greet.
  ScriptedPeer pop3, imap;
  pop3.Pause(100000);
  imap.Pause(100000);
  pop3.Start();
  imap.Start();
  AddMailbox({.name = "Pop", .type = kMailboxPop3, .port = pop3.port()});
  AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = imap.port()});
  ASSERT_TRUE(panel().Open());
  for (auto [box, peer] : {std::pair{"Pop", &pop3}, std::pair{"Imap", &imap}}) {
    SCOPED_TRACE(box);
    harness_.ui.Clear();
    EXPECT_EQ(EnterAndBreak(box, [peer = peer] { return peer->connected(); }), FALSE);
    EXPECT_THAT(harness_.ui.Errors(), testing::IsEmpty());
    EXPECT_TRUE(harness_.ui.screen().empty());
    EXPECT_EQ(panel().description().cur_dir, "");
    EXPECT_NE(panel().Find("Pop"), -1) << "the mailbox list is shown again";
    peer->Finish(0);
  }
}

TEST_F(UserBreakTest, AWaitForAnotherSessionsLockShowsWhyAndEndsOnABreak) {
  ScriptedPeer pop3, imap;
  pop3.Start();
  imap.Start();
  AddMailbox({.name = "Pop", .type = kMailboxPop3, .port = pop3.port()});
  AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = imap.port()});
  ASSERT_TRUE(panel().Open());
  struct Case {
    const char* box;
    const char* lock;
  } cases[] = {{"Pop", "POP3SessionSemaphore"}, {"Imap", "IMAP4SessionSemaphore"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // Another session, of this process or another, is in the middle of a command.
    platform::NamedLock other(c.lock);
    other.Lock();
    harness_.ui.Clear();
    const int draws = harness_.ui.status_draws();
    EXPECT_EQ(EnterAndBreak(c.box, [&] { return harness_.ui.status_draws() > draws; }), FALSE);
    EXPECT_LT(returned_at_ - broken_at_, std::chrono::seconds(2)) << "polled every 10 ms; room for a busy machine";
    const auto boxes = harness_.ui.StatusBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_THAT(boxes[0]->texts, testing::Contains(harness_.Msg(320)));
    EXPECT_THAT(harness_.ui.Errors(), testing::IsEmpty());
    EXPECT_TRUE(harness_.ui.screen().empty());
    other.Unlock();
  }
  EXPECT_FALSE(pop3.connected()) << "nothing is sent before the lock is held";
  EXPECT_FALSE(imap.connected());
}

TEST_F(UserBreakTest, AWaitForAnotherSessionsLockGoesOnOnceItIsFree) {
  ScriptedPeer peer;
  peer.Send("+OK ready\r\n")
      .Expect("USER user\r\n")
      .Send("+OK\r\n")
      .Expect("PASS secret\r\n")
      .Send("+OK\r\n")
      .Expect("STAT\r\n")
      .Send("+OK 0 0\r\n");
  peer.Start();
  Timeout = 30;  // nothing here needs the break key
  AddMailbox({.name = "Pop", .type = kMailboxPop3, .port = peer.port()});
  ASSERT_TRUE(panel().Open());
  platform::NamedLock other("POP3SessionSemaphore");
  other.Lock();
  const int draws = harness_.ui.status_draws();
  std::thread holder([&] {
    auto start = Clock::now();
    while (harness_.ui.status_draws() == draws && Clock::now() - start < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.Unlock();
  });
  EXPECT_EQ(panel().SetDirectory("Pop"), TRUE);
  holder.join();
  EXPECT_THAT(harness_.ui.StatusBoxes().at(0)->texts, testing::Contains(harness_.Msg(320)));
  EXPECT_THAT(harness_.ui.Errors(), testing::IsEmpty());
  EXPECT_THAT(peer.Finish(), testing::IsEmpty());
}

}  // namespace
}  // namespace corvane
