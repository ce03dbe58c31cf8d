// Runs a piece of work, or a command, in a child process and measures it: the time
// it reports and the peak resident memory of the process (getrusage of the child, as
// wait4 gives it). Corvane and the peer tools are measured the same way, each in a
// process of its own, so that their peaks compare.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace corvane_bench {

struct ChildRun {
  bool ok = false;
  std::string output;  // what the child wrote on its standard output (work: what it returned)
  long peak_kb = 0;    // the child's peak resident size
};

namespace child_run_detail {

inline ChildRun Collect(pid_t pid, int read_end) {
  ChildRun run;
  char piece[4096];
  ssize_t n;
  while ((n = read(read_end, piece, sizeof piece)) > 0) run.output.append(piece, static_cast<size_t>(n));
  close(read_end);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid) {
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peak_kb = usage.ru_maxrss;
  }
  return run;
}

}  // namespace child_run_detail

// Forks; the child runs `work`, writes what it returns to the parent and ends without
// running destructors (the parent's objects are the parent's). The child's peak
// includes what it shares with the parent at the fork: see PeakOfNothing.
inline ChildRun RunInChild(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(pipe_ends[0]);
    std::string result = work();
    size_t done = 0;
    while (done < result.size()) {
      ssize_t n = write(pipe_ends[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(result.empty() ? 1 : 0);
  }
  close(pipe_ends[1]);
  return child_run_detail::Collect(pid, pipe_ends[0]);
}

// The peak of a child that does nothing: what every forked child starts with.
inline long PeakOfNothing() { return RunInChild([] { return std::string("0"); }).peak_kb; }

// Runs a shell command with its standard output captured.
inline ChildRun RunCommand(const std::string& command) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  return child_run_detail::Collect(pid, pipe_ends[0]);
}

}  // namespace corvane_bench
