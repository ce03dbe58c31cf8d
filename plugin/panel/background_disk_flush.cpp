/*
 * A worker thread, started by the constructor, sleeps until Grown reports that a stretch of
 * unflushed bytes has gathered, then flushes with the mutex released. Stop sets the stop flag,
 * wakes and joins the thread, and reports whether any flush failed.
 */
#include "plugin/panel/background_disk_flush.h"

#include <unistd.h>

#include <cerrno>

namespace corvane {

// By default the flush is fdatasync.
BackgroundDiskFlush::BackgroundDiskFlush(int fd) : BackgroundDiskFlush(fd, fdatasync) {}

BackgroundDiskFlush::BackgroundDiskFlush(int fd, FlushFunction flush) : fd_(fd), flush_(flush) {
  // Started in the body, after every member is initialized, since Loop uses them at once.
  thread_ = std::thread([this] { Loop(); });
}

BackgroundDiskFlush::~BackgroundDiskFlush() { Stop(); }

void BackgroundDiskFlush::Grown(off_t written) {
  std::lock_guard<std::mutex> hold(mutex_);
  written_ = written;
  // With kStretch at 32 MiB: written 40 MiB and flushed 0 wakes the thread; written 20 MiB does
  // not.
  if (written_ - flushed_ >= kStretch) wake_.notify_one();
}

bool BackgroundDiskFlush::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // The joinable check lets the destructor call Stop again after an explicit Stop.
  if (thread_.joinable()) thread_.join();
  // Read after the join, when the thread no longer writes it.
  return !failed_;
}

void BackgroundDiskFlush::Loop() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || written_ - flushed_ >= kStretch; });
    // A stretch still waiting at Stop is not flushed here; it is left to the writer's final flush.
    if (stopping_) return;
    // Bytes written while this flush runs count toward the next stretch.
    const off_t target = written_;
    hold.unlock();
    const bool flushed = flush_(fd_) == 0;
    // Taken right after the flush, before locking, so nothing else can overwrite errno first.
    const int error = errno;
    hold.lock();
    flushed_ = target;
    if (!flushed) {
      // A file that cannot be flushed (a pipe, a device) has nothing to lose; any other
      // failure is the writer's to report.
      if (error != EINVAL && error != EROFS) failed_ = true;
      // After a failed flush the thread ends; later Grown calls only notify a thread that is gone.
      return;
    }
  }
}

}  // namespace corvane
