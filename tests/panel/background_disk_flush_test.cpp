// The flush that runs on a thread while a large file grows: one flush for each stretch
// that gathered, and a failure kept for the writer, since the disk reports its error
// to one flush only.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/panel/background_disk_flush.h"
#include "tests/panel/counted_flush.h"

namespace corvane {
namespace {

using corvane_test::CountedFlush;
using corvane_test::flush_error;
using corvane_test::flushes;

// Waits, generously, until the thread has flushed `count` times.
bool FlushedTimes(int count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (flushes.load() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(BackgroundDiskFlushTest, FlushesEachStretchAndKeepsTheDisksFailureForTheWriter) {
  struct Case {
    int error;
    bool stopped_well;
    const char* what;
  } cases[] = {
      {0, true, "flushes that succeed"},
      {EIO, false, "a disk that failed to write: the writer must not vouch for the file"},
      {EINVAL, true, "a file that cannot be flushed holds nothing to lose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flushes = 0;
    flush_error = c.error;
    BackgroundDiskFlush flush(-1, CountedFlush);
    flush.Grown(BackgroundDiskFlush::kStretch - 1);
    flush.Grown(BackgroundDiskFlush::kStretch);
    ASSERT_TRUE(FlushedTimes(1));
    flush.Grown(2 * BackgroundDiskFlush::kStretch);
    if (c.error == 0) {
      ASSERT_TRUE(FlushedTimes(2));
    }
    EXPECT_EQ(flush.Stop(), c.stopped_well);
    // After a failure the thread asks the disk no more.
    EXPECT_EQ(flushes.load(), c.error == 0 ? 2 : 1);
  }
}

}  // namespace
}  // namespace corvane
