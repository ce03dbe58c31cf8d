// Writing a large message file: it is flushed to disk in stretches on a thread while it
// grows, yet arrives whole, byte for byte, in a plain file as in a pipe; a flush that
// fails on that thread makes the file fail, since the disk reports its error only once.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/panel/background_disk_flush.h"
#include "plugin/panel/message_file_writer.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

// A message larger than two stretches, with no two pieces alike.
std::string LargeText() {
  std::string text;
  text.reserve(2 * BackgroundDiskFlush::kStretch + (5 << 20));
  for (long line = 0; static_cast<off_t>(text.size()) < 2 * BackgroundDiskFlush::kStretch + (4 << 20); ++line) {
    text += "Line " + std::to_string(line) + " of a large message, some text to fill it up\r\n";
  }
  return text;
}

// Writes `text` in pieces of changing sizes, small and large.
void WriteInPieces(MessageFileWriter* file, const std::string& text) {
  const size_t sizes[] = {77, 1 << 16, 300000, 5, 1 << 20};
  size_t at = 0;
  for (int i = 0; at < text.size(); ++i) {
    const size_t count = std::min(sizes[i % 5], text.size() - at);
    file->Write(text.data() + at, count);
    at += count;
  }
}

TEST(MessageFileWriterTest, ALargeFileFlushedWhileItGrowsArrivesWhole) {
  const std::string text = LargeText();
  corvane_test::TempDir dir;
  const std::string path = dir.File("large.eml");
  MessageFileWriter file;
  ASSERT_TRUE(file.Create(path.c_str()));
  WriteInPieces(&file, text);
  ASSERT_TRUE(file.Finish());
  EXPECT_TRUE(corvane_test::ReadFile(path) == text) << "the file differs from what was written";

  // A pipe cannot be flushed: that is no failure, and every byte still comes through.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string drained;
  std::thread reader([&] {
    char piece[1 << 16];
    ssize_t got;
    while ((got = read(ends[0], piece, sizeof piece)) > 0) drained.append(piece, static_cast<size_t>(got));
    close(ends[0]);
  });
  MessageFileWriter to_pipe;
  ASSERT_TRUE(to_pipe.Adopt(ends[1]));
  WriteInPieces(&to_pipe, text);
  EXPECT_TRUE(to_pipe.Finish());
  reader.join();
  EXPECT_TRUE(drained == text) << "the pipe passed on " << drained.size() << " of " << text.size() << " bytes";
}

std::atomic<int> flushes{0};
std::atomic<int> flush_error{0};

int CountedFlush(int) {
  ++flushes;
  if (flush_error != 0) {
    errno = flush_error;
    return -1;
  }
  return 0;
}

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
