/*
 * Starts test helpers with fork and execv and keeps each live PID in a process-wide set under a
 * mutex. Running or Stop takes a PID out of the set once the child is reaped. The first Start
 * registers an exit() handler that sends SIGKILL to every PID still in the set and reaps it. The
 * destructor calls Stop, so a ChildProcess going out of scope ends its child too.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

namespace corvane_test {

namespace {

// Allocated once and never deleted, as is the set below, so both stay usable when StopLeftovers
// runs during exit(), whatever the order of static destruction.
std::mutex& LiveMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
std::set<pid_t>& Live() {
  static std::set<pid_t>* live = new std::set<pid_t>;
  return *live;
}

// Runs at exit(): whatever a test left running goes with it.
void StopLeftovers() {
  std::lock_guard<std::mutex> guard(LiveMutex());
  for (pid_t pid : Live()) kill(pid, SIGKILL);
  for (pid_t pid : Live()) waitpid(pid, nullptr, 0);
  Live().clear();
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& output_file) {
  if (pid_ > 0 || argv.empty()) return false;
  // The comma expression registers the handler on the first Start only; later calls find the
  // static already initialised.
  static bool registered = (std::atexit(StopLeftovers), true);
  (void)registered;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Covers a parent that ended before prctl ran: the child then belongs to another process and
    // would never get the death signal.
    if (getppid() != parent) _exit(127);  // the parent is already gone
    if (!output_file.empty()) {
      int fd = open(output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
    }
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    execv(args[0], args.data());
    // _exit skips the atexit handlers, so a failed execv never runs StopLeftovers inside the
    // child.
    _exit(127);
  }
  pid_ = pid;
  std::lock_guard<std::mutex> guard(LiveMutex());
  Live().insert(pid);
  return true;
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == 0) return true;
  std::lock_guard<std::mutex> guard(LiveMutex());
  Live().erase(pid_);
  pid_ = -1;
  return false;
}

int ChildProcess::Stop(int wait_ms) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  pid_t result;
  while ((result = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (result == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  {
    std::lock_guard<std::mutex> guard(LiveMutex());
    Live().erase(pid_);
  }
  pid_ = -1;
  // A child ended by a signal, SIGKILL included, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace corvane_test
