#include "plugin/panel/flush_behind.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace corvane {

FlushBehind::FlushBehind() : FlushBehind(fdatasync) {}

FlushBehind::FlushBehind(FlushFunction flush) : flush_(flush) {}

FlushBehind::~FlushBehind() {
  WaitForAll();
  if (thread_.joinable()) thread_.join();
}

void FlushBehind::UseFlush(FlushFunction flush) {
  std::lock_guard<std::mutex> hold(mutex_);
  flush_ = flush;
}

bool FlushBehind::Take(int fd, const std::string& name) {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return waiting_.size() < kMostWaiting; });
  if (!running_) {
    // The thread of the last batch ran out of files and is ending, or has ended.
    if (thread_.joinable()) thread_.join();
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      return false;
    }
    running_ = true;
  }
  waiting_.push_back({fd, name});
  changed_.notify_all();
  return true;
}

void FlushBehind::Loop() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (!waiting_.empty()) {
    Waiting file = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    const FlushFunction flush = flush_;
    hold.unlock();
    int error = flush(file.fd) == 0 ? 0 : errno;
    // A file that cannot be flushed (a pipe, a device) has nothing to lose.
    if (error == EINVAL || error == EROFS) error = 0;
    // The disk may not hold what the cache still shows: nothing of it counts as message
    // text any more.
    if (error != 0 && ftruncate(file.fd, 0) != 0) {
      // Not a plain file after all; there is nothing to cut.
    }
    if (close(file.fd) != 0 && error == 0 && errno == EIO) error = EIO;
    hold.lock();
    if (error != 0) failures_.push_back({std::move(file.name), error});
  }
  running_ = false;
  changed_.notify_all();
}

void FlushBehind::WaitForAll() {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return !running_; });
}

bool FlushBehind::Busy() {
  std::lock_guard<std::mutex> hold(mutex_);
  return running_;
}

std::vector<FlushBehind::Failure> FlushBehind::TakeFailures() {
  std::lock_guard<std::mutex> hold(mutex_);
  return std::exchange(failures_, {});
}

FlushBehind& MessageCopyFlushes() {
  static FlushBehind flushes;
  return flushes;
}

}  // namespace corvane
