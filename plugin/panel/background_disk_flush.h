// Flushing a file to disk on a thread of its own while it is still being written. On
// many disks (a virtual one above all) the flush that vouches for a large file costs as
// much as writing it: done in stretches while the rest still arrives, it leaves the last
// stretch only for the flush at the end. A help, never the guarantee: the writer still
// flushes at the end, and takes over any failure met here, since the system reports a
// write error to one flush only.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {

class BackgroundDiskFlush {
 public:
  // How a file is flushed: fdatasync, or a stand-in that fails as a disk can.
  using FlushFunction = int (*)(int fd);

  // Starts the thread for the open file `fd`, which must stay open until Stop.
  explicit BackgroundDiskFlush(int fd);
  BackgroundDiskFlush(int fd, FlushFunction flush);
  ~BackgroundDiskFlush();
  BackgroundDiskFlush(const BackgroundDiskFlush&) = delete;
  BackgroundDiskFlush& operator=(const BackgroundDiskFlush&) = delete;

  // What gathers before a flush starts: large enough that a flush's own cost is small
  // beside it, small enough that the one left for the end is short.
  static constexpr off_t kStretch = 32 << 20;

  // `written` bytes were written since the file was opened; a flush starts once a
  // stretch has gathered.
  void Grown(off_t written);
  // Ends the thread after the flush under way. False when a flush failed: what was
  // written may not be on disk, whatever a later flush says.
  bool Stop();

 private:
  void Loop();

  const int fd_;
  const FlushFunction flush_;
  std::mutex mutex_;
  std::condition_variable wake_;
  off_t written_ = 0;
  off_t flushed_ = 0;
  bool stopping_ = false;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace corvane
