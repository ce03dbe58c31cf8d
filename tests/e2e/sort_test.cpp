// Sorting the file panel under tmux: numbers in names in order, Ctrl+F6 by size and
// again the other way round, the sort menu, and the order a side keeps for the next run.
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/tmux_session.h"

namespace corvane_test {
namespace {

class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Folder());
    WriteFile(Folder() + "/1.txt", "aaaaaaaaaa\n");
    WriteFile(Folder() + "/2.txt", "a\n");
    WriteFile(Folder() + "/10.txt", "aaaaa\n");
  }
  std::string Folder() const { return env.dir.File("files"); }
  std::unique_ptr<TmuxSession> Start() {
    auto s = std::make_unique<TmuxSession>(
        env, CorvaneProgram() + " --plugin " + FakePluginLibrary() + " --no-panel " + Folder() + " " + Folder());
    EXPECT_TRUE(s->WaitFor("1Help"));
    return s;
  }
  // The names in the left panel's rows 3 to 5 (row 2 is "..").
  static std::string Order(const TmuxSession& s) {
    std::string order;
    for (int y = 3; y <= 5; ++y) {
      std::string row = s.Row(y);
      size_t start = row.find("║") + std::string("║").size(), end = row.find(".txt", start);
      order += (order.empty() ? "" : ",") + row.substr(start, end == std::string::npos ? 0 : end - start);
    }
    return order;
  }
  bool WaitForOrder(const TmuxSession& s, const std::string& order) {
    for (int tries = 0; tries < 150; ++tries) {
      if (Order(s) == order) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ADD_FAILURE() << "order " << Order(s) << ", wanted " << order << "\n" << s.Screen();
    return false;
  }
  HostEnvironment env;
};

TEST_F(SortTest, NumbersInOrderKeysTheMenuAndTheOrderKeptForTheNextRun) {
  {
    auto s = Start();
    ASSERT_TRUE(WaitForOrder(*s, "1,2,10"));
    s->Keys({"C-F6"});
    ASSERT_TRUE(WaitForOrder(*s, "1,10,2")) << "largest first";
    s->Keys({"C-F6"});
    ASSERT_TRUE(WaitForOrder(*s, "2,10,1")) << "the same key again: the other way round";
    s->Keys({"C-F12"});
    ASSERT_TRUE(s->WaitFor("Sort by"));
    s->Keys({"Home", "Enter"});  // Name
    ASSERT_TRUE(WaitForOrder(*s, "1,2,10"));
    s->Keys({"C-F12"});
    ASSERT_TRUE(s->WaitFor("Reverse order"));
    s->Keys({"End", "Enter"});
    ASSERT_TRUE(WaitForOrder(*s, "10,2,1"));
    ASSERT_TRUE(s->QuitWithF10());
  }
  auto s = Start();
  EXPECT_TRUE(WaitForOrder(*s, "10,2,1")) << "the left side kept its order";
}

}  // namespace
}  // namespace corvane_test
