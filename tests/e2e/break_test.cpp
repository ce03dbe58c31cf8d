// The break key while an entry point blocks: Ctrl+C and Esc reach the plugin as its
// break event from another thread, while the plugin's status box stays drawn; and a
// progress box updated fifty thousand times is taken away when the plugin restores.
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/tmux_session.h"

namespace corvane_test {
namespace {

class BreakTest : public ::testing::Test {
 protected:
  std::unique_ptr<TmuxSession> Start() {
    std::filesystem::create_directories(env.dir.File("local"));
    auto s = std::make_unique<TmuxSession>(env, CorvaneProgram() + " --plugin " + FakePluginLibrary() + " " +
                                                    env.dir.File("local") + " " + env.dir.File("local"));
    return s;
  }
  HostEnvironment env;
};

TEST_F(BreakTest, CtrlCAndEscCancelABlockedCallWithTheStatusBoxShown) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  for (const char* key : {"C-c", "Escape"}) {
    s->Keys({"Home", "Down", "Down", "Enter"});  // "Slow": SetDirectory blocks until the break
    ASSERT_TRUE(s->WaitFor("Waiting for slow.example.org")) << key;
    s->Keys({key});
    // Without the break the plugin would wait 20 s and say so.
    ASSERT_TRUE(s->WaitFor("Cancelled by the break key")) << key;
    EXPECT_EQ(s->Screen().find("Waiting for slow.example.org"), std::string::npos) << "the status box was restored";
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitForGone("Slow server")) << key;
  }
  // The break key was taken: the panel is still open and answers keys.
  s->Keys({"Home", "Down", "Enter"});
  ASSERT_TRUE(s->WaitFor("Fake: Inbox"));
}

TEST_F(BreakTest, ProgressUpdatedFiftyThousandTimesEndsWithTheBoxRestored) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("Fake: root"));
  s->Keys({"S-F6"});
  // How fast it goes is measured in bench/; here: it ends, and the box goes.
  ASSERT_TRUE(s->WaitFor("50000 updates done", std::chrono::seconds(60)));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForGone("50000 updates done"));
  EXPECT_EQ(s->Screen().find("Receiving"), std::string::npos) << "the progress box was restored";
}

}  // namespace
}  // namespace corvane_test
