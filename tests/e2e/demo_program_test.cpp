// The program of `make demo` under tmux: it starts the servers and the host with the
// demo's mailboxes, and however the host ends (F10, a crash, a signal to the demo) the
// servers and the host are stopped and the demo's folder is removed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/real_servers.h"
#include "tests/support/tmux_session.h"

namespace corvane_test {
namespace {

namespace fs = std::filesystem;

std::vector<int> ChildrenOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<int> children;
  for (int child; file >> child;) children.push_back(child);
  return children;
}

std::string CommandOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

// Ended and reaped, or at least ended.
bool Gone(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const size_t close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z');
}

bool Accepts(int port) {
  const int s = ConnectLoopback(port);
  if (s < 0) return false;
  close(s);
  return true;
}

struct Ending {
  const char* name;
  // Ends the host, given the PIDs of the demo and of the host.
  std::function<void(TmuxSession&, int demo, int host)> end;
  int exit_status;
  const char* said;  // what the demo says about it
};

class DemoProgramTest : public testing::TestWithParam<Ending> {};

TEST_P(DemoProgramTest, EverythingItStartedStopsWhenTheHostEnds) {
  HostEnvironment env;
  TmuxSession s(env, "env TMPDIR=" + env.dir.path() + " " + std::string(CORVANE_BINARY_DIR) + "/corvane_demo", 160, 35);
  ASSERT_TRUE(s.WaitFor("POP3 demo", std::chrono::seconds(60)));
  ASSERT_TRUE(s.WaitFor("IMAP4 demo"));
  // The pane's shell runs the demo; the demo runs Dovecot, the sink and the host.
  const std::vector<int> shells = ChildrenOf(s.PanePid());
  ASSERT_EQ(shells.size(), 1u);
  const int demo = shells[0];
  ASSERT_EQ(CommandOf(demo), "corvane_demo");
  const std::vector<int> started = ChildrenOf(demo);
  int host = 0;
  for (int child : started) {
    if (CommandOf(child) == "corvane") host = child;
  }
  ASSERT_GE(started.size(), 3u);
  ASSERT_NE(host, 0);

  GetParam().end(s, demo, host);
  ASSERT_TRUE(s.WaitFor("CORVANE-EXITED=" + std::to_string(GetParam().exit_status), std::chrono::seconds(30)));
  const std::string screen = s.Screen();
  EXPECT_NE(screen.find(GetParam().said), std::string::npos) << screen;
  for (int child : started) EXPECT_TRUE(Gone(child)) << CommandOf(child) << " " << child << " still runs";
  int pop3 = 0, imap = 0, smtp = 0;
  const std::string stopped = s.LineWith("Stopped Dovecot");
  ASSERT_EQ(std::sscanf(stopped.c_str(), "Stopped Dovecot (POP3 127.0.0.1:%d, IMAP4 127.0.0.1:%d) and the SMTP sink (127.0.0.1:%d)",
                        &pop3, &imap, &smtp),
            3)
      << screen;
  EXPECT_FALSE(Accepts(pop3));
  EXPECT_FALSE(Accepts(imap));
  EXPECT_FALSE(Accepts(smtp));
  // Its folder (registry, data home, files) is gone: nothing is left in its TMPDIR but
  // what the test keeps there.
  for (const auto& entry : fs::directory_iterator(env.dir.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("corvane-demo-", 0), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DemoProgramTest,
    testing::Values(
        Ending{"QuitWithF10",
               [](TmuxSession& s, int, int) {
                 s.Keys({"F10"});
                 ASSERT_TRUE(s.WaitFor("Do you want to quit Corvane?"));
                 s.Keys({"Enter"});
               },
               0, "The SMTP sink received no message."},
        Ending{"HostCrashes", [](TmuxSession&, int, int host) { kill(host, SIGKILL); }, 128 + SIGKILL,
               "the host ended by signal 9"},
        Ending{"DemoInterrupted", [](TmuxSession&, int demo, int) { kill(demo, SIGINT); }, 128 + SIGINT,
               "stopped by signal 2"}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane_test
