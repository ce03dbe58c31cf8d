// The flush behind a copy: every file taken is flushed and closed, however many wait;
// a file the disk failed to write is emptied and its failure given once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "plugin/panel/flush_behind.h"
#include "tests/panel/counted_flush.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::CountedFlush;
using corvane_test::flush_error;
using corvane_test::flushes;

int OpenWritten(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  return fd;
}

off_t SizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

TEST(FlushBehindTest, AFileTheDiskFailedIsEmptiedAndToldOnce) {
  struct Case {
    int error;
    bool fails;
    const char* what;
  } cases[] = {
      {0, false, "a flush that succeeds keeps the file as written"},
      {EIO, true, "a disk that failed to write: the text may not be there"},
      {EINVAL, false, "a file that cannot be flushed holds nothing to lose"},
  };
  corvane_test::TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flushes = 0;
    flush_error = c.error;
    FlushBehind behind(CountedFlush);
    const std::string path = folder.File("message.eml");
    const std::string text = "Subject: x\r\n\r\nbody\r\n";
    ASSERT_TRUE(behind.Take(OpenWritten(path, text), "message.eml"));
    behind.WaitForAll();
    EXPECT_FALSE(behind.Busy());
    EXPECT_EQ(flushes.load(), 1);
    EXPECT_EQ(SizeOf(path), c.fails ? 0 : static_cast<off_t>(text.size()));
    const std::vector<FlushBehind::Failure> failures = behind.TakeFailures();
    ASSERT_EQ(failures.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(failures[0].name, "message.eml");
      EXPECT_EQ(failures[0].error, EIO);
    }
    EXPECT_TRUE(behind.TakeFailures().empty()) << "told once";
  }
}

TEST(FlushBehindTest, MoreFilesThanMayWaitAreAllFlushedInTurn) {
  flushes = 0;
  flush_error = 0;
  corvane_test::TempDir folder;
  const int count = static_cast<int>(FlushBehind::kMostWaiting) * 2 + 3;
  {
    FlushBehind behind(CountedFlush);
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(behind.Take(OpenWritten(folder.File("m" + std::to_string(i)), "x"), "m"));
      // Batches that end and start again: now and then every file is flushed first.
      if (i % 50 == 0) behind.WaitForAll();
    }
  }  // going, it waits for every file
  EXPECT_EQ(flushes.load(), count);
}

}  // namespace
}  // namespace corvane
