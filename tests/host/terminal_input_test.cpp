// The break watcher: while a plugin call runs, Ctrl+C and a lone Esc on the terminal
// reach the plugin from another thread; every other byte stays for the user interface.
#include "host/tui/terminal_input.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace host {
namespace {

class TerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[1]);
    input_.reset();
    close(fds_[0]);
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  // Waits for the break count to reach n; false after ten seconds.
  bool WaitForBreaks(int n) {
    for (int i = 0; i < 2000 && breaks_.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return breaks_.load() >= n;
  }
  void BeginCall() {
    input_->BeginPluginCall([this] { ++breaks_; });
  }
  int fds_[2];
  std::unique_ptr<TerminalInput> input_ = nullptr;
  std::atomic<int> breaks_{0};
};

TEST_F(TerminalInputTest, CtrlCAndEscBreakAPluginCallAndOtherKeysWait) {
  input_ = std::make_unique<TerminalInput>(fds_[0]);
  BeginCall();
  Send("ab\x03");
  ASSERT_TRUE(WaitForBreaks(1));
  Send("\x1b[A");  // an arrow: an Escape that starts a sequence is no break
  Send("\x1b");
  ASSERT_TRUE(WaitForBreaks(2));
  input_->EndPluginCall();
  // The keys typed during the call come afterwards, without the breaks.
  EXPECT_EQ(input_->Read(100), Key::Press('A', 0, U'a'));
  EXPECT_EQ(input_->Read(100), Key::Press('B', 0, U'b'));
  EXPECT_EQ(input_->Read(100), Key::Press(VK_UP));
  EXPECT_EQ(input_->Read(100).kind, Key::kNone);
  EXPECT_EQ(breaks_.load(), 2);
}

TEST_F(TerminalInputTest, NoBreakOutsideACallOrInsideAModalWindow) {
  input_ = std::make_unique<TerminalInput>(fds_[0]);
  Send("\x03");
  EXPECT_EQ(input_->Read(200), Key::Press('C', PKF_CONTROL));
  BeginCall();
  input_->BeginModal();  // a dialog of the plugin reads its own keys
  Send("\x1b");
  EXPECT_EQ(input_->Read(500), Key::Press(VK_ESCAPE));
  input_->EndModal();
  input_->EndPluginCall();
  EXPECT_EQ(breaks_.load(), 0);
}

TEST_F(TerminalInputTest, TheEndOfACallWaitsForABreakThatIsOnItsWay) {
  // The break callback uses the panel object; the host frees it right after the call.
  input_ = std::make_unique<TerminalInput>(fds_[0]);
  std::atomic<bool> started{false}, finished{false};
  input_->BeginPluginCall([&] {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    finished = true;
  });
  Send("\x03");
  for (int i = 0; i < 2000 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(started);
  input_->EndPluginCall();
  EXPECT_TRUE(finished) << "the call ended while its break was still running";
}

TEST_F(TerminalInputTest, AClosedTerminalEndsTheReadingWithEsc) {
  input_ = std::make_unique<TerminalInput>(fds_[0]);
  Send("q");
  close(fds_[1]);
  fds_[1] = dup(fds_[0]);  // TearDown closes something harmless
  EXPECT_EQ(input_->Read(200), Key::Press('Q', 0, U'q'));
  EXPECT_EQ(input_->Read(200), Key::Press(VK_ESCAPE));
  EXPECT_TRUE(input_->hung_up());
  EXPECT_EQ(input_->Read(-1), Key::Press(VK_ESCAPE)) << "at once, never waiting again";
}

}  // namespace
}  // namespace host
