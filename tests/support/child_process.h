// Processes that a test starts and must stop again: started with fork and exec, stopped
// by their PID with SIGTERM (SIGKILL when they do not go), also when the test program
// ends early: a child dies with the thread that started it (PR_SET_PDEATHSIG), and
// exit() stops every child still running.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvane_test {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (a path) with the arguments; stdout and stderr go to `output_file`
  // (appended) when given. False when it could not be started.
  bool Start(const std::vector<std::string>& argv, const std::string& output_file = "");
  // True while the process has not ended.
  bool Running();
  // SIGTERM, then waits at most `wait_ms` before SIGKILL. Gives the exit status (or -1).
  int Stop(int wait_ms = 5000);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

}  // namespace corvane_test
