// Flushing finished message files to disk on a thread, after the copy that wrote them
// has returned. A copied message that stays on its server need not hold the user up
// while the disk catches up: its text is in the system's cache, as any copied file's
// is, and the flush starts at once. What deletes messages on a server waits here
// first, so that nothing leaves a server before its copy is safe on disk. A file whose
// flush fails is emptied, so that what the disk may not hold is never taken for a
// message, and the failure is kept until it has been told.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

class FlushBehind {
 public:
  // How a file is flushed: fdatasync, or a stand-in that fails as a disk can.
  using FlushFunction = int (*)(int fd);

  FlushBehind();
  explicit FlushBehind(FlushFunction flush);
  // Waits for every file taken.
  ~FlushBehind();
  FlushBehind(const FlushBehind&) = delete;
  FlushBehind& operator=(const FlushBehind&) = delete;

  // Flushes with `flush` from now on: a disk that fails on purpose, for the tests.
  void UseFlush(FlushFunction flush);

  // Files taken and not yet flushed, at most: each holds a descriptor open.
  static constexpr size_t kMostWaiting = 64;

  struct Failure {
    std::string name;  // as the user knows the file
    int error;         // errno of the flush
  };

  // Takes over `fd`, a file written from its start and known to the user as `name`:
  // flushes it to disk and closes it. Waits while kMostWaiting files wait already.
  // False, the file still the caller's, when no thread can be had for it.
  bool Take(int fd, const std::string& name);
  // Waits until every file taken so far is flushed and closed.
  void WaitForAll();
  // Whether a file is still waiting for its flush.
  bool Busy();
  // The failures met since the last call, each given once.
  std::vector<Failure> TakeFailures();

 private:
  struct Waiting {
    int fd;
    std::string name;
  };
  // Flushes until no file waits; then the thread ends, and the next Take starts one.
  void Loop();

  FlushFunction flush_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Waiting> waiting_;
  bool running_ = false;  // the thread has files to flush, or one in hand
  std::vector<Failure> failures_;
  std::thread thread_;
};

// The one the message copies of this process go through.
FlushBehind& MessageCopyFlushes();

}  // namespace corvane
