/*
 * Tests conversions involving file time, a count of 100 ns ticks from 1601-01-01 UTC. It covers
 * conversion to and from Unix time, building a file time from local date fields under a chosen TZ,
 * and SetFileTimes on a real file. The Unix-to-file-time conversion clamps at both ends of the
 * range. Invalid local fields are refused and leave the output untouched. A local time that is
 * missing or occurs twice is resolved by the fixed rules shown in the cases.
 */
#include "platform/file_time.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/scratch.h"

namespace platform {
namespace {

using platform_test::ScopedEnvironment;
using platform_test::ScratchFolder;

// There are ten million 100 ns ticks in one second.
constexpr uint64_t kSecond = 10000000;

TEST(FileTimeTest, UnixTimesConvertBothWays) {
  // Each row is checked in both directions. Nanoseconds count in whole 100 ns ticks, so 500 ns is
  // 5 ticks. A moment before 1970 splits into seconds rounded down plus a positive remainder, so
  // -1 s plus 999999900 ns is one tick before the epoch.
  struct Case {
    time_t seconds;
    long nanoseconds;
    uint64_t file_time;
  } cases[] = {
      {0, 0, kUnixEpochAsFileTime},
      {1, 500, kUnixEpochAsFileTime + kSecond + 5},
      {951868799, 999999900, kUnixEpochAsFileTime + 951868799 * kSecond + 9999999},
      {-1, 0, kUnixEpochAsFileTime - kSecond},
      {-1, 999999900, kUnixEpochAsFileTime - 1},  // 100 ns before 1970
      {-11644473600, 0, 0},                       // 1601-01-01
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileTimeFromUnix(c.seconds, c.nanoseconds), c.file_time) << c.seconds;
    time_t seconds = 0;
    // The -1 start value makes a call that never writes nanoseconds fail the check.
    long nanoseconds = -1;
    UnixFromFileTime(c.file_time, &seconds, &nanoseconds);
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(nanoseconds, c.nanoseconds);
  }
  // Times the file time cannot hold stay at its ends instead of wrapping.
  EXPECT_EQ(FileTimeFromUnix(-11644473601, 0), 0u);
  // INT64_MAX seconds times 10^7 cannot fit in 64 bits, so the result is held at UINT64_MAX.
  EXPECT_EQ(FileTimeFromUnix(INT64_MAX, 999999999), UINT64_MAX);
}

// In the invalid-fields test, zone serves as the case's label instead.
struct LocalCase {
  const char* zone;
  int year, month, day, hour, minute, second, milliseconds;
  int64_t unix_seconds;  // the UTC moment expected
};

TEST(FileTimeTest, LocalFieldsBecomeTheMomentOfThatZone) {
  // An east zone moves the moment earlier and a west zone later. Midnight 1601-01-01 at -03 is
  // three hours after the start of file time, so it can be represented.
  const LocalCase cases[] = {
      {"UTC0", 1970, 1, 1, 0, 0, 0, 0, 0},
      {"UTC0", 2000, 2, 29, 23, 59, 59, 999, 951868799},
      {"UTC0", 1601, 1, 1, 0, 0, 0, 0, -11644473600},
      {"<+03>-3", 1970, 1, 1, 3, 0, 0, 0, 0},
      {"<-03>3", 1601, 1, 1, 0, 0, 0, 0, -11644473600 + 3 * 3600},
      // Central Europe by rule: summer and winter, before 1900 as well.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 7, 1, 12, 0, 0, 0, 1719828000},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 1, 15, 12, 0, 0, 0, 1705316400},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1700, 1, 15, 12, 0, 0, 0, -8519086800},
      // 02:30 on the spring day does not exist: read as winter time, it is 03:30 summer time.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 3, 31, 2, 30, 0, 0, 1711848600},
      // 02:30 on the autumn day exists twice: the first one counts.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 10, 27, 2, 30, 0, 0, 1729989000},
  };
  for (const LocalCase& c : cases) {
    ScopedEnvironment zone("TZ", c.zone);
    uint64_t file_time = 0;
    ASSERT_TRUE(LocalTimeToFileTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.milliseconds, &file_time))
        << c.zone << " " << c.year;
    time_t seconds = 0;
    long nanoseconds = 0;
    UnixFromFileTime(file_time, &seconds, &nanoseconds);
    EXPECT_EQ(seconds, c.unix_seconds) << c.zone << " " << c.year << "-" << c.month << "-" << c.day;
    // Milliseconds come back exactly as nanoseconds, with 999 ms giving 999000000 ns.
    EXPECT_EQ(nanoseconds, c.milliseconds * 1000000L);
  }
}

TEST(FileTimeTest, InvalidLocalFieldsAreRefused) {
  ScopedEnvironment zone("TZ", "<+03>-3");
  // 1900 is not a leap year under the century rule, while 2024 is.
  const LocalCase cases[] = {
      {"month 0", 2024, 0, 1, 0, 0, 0, 0, 0},
      {"month 13", 2024, 13, 1, 0, 0, 0, 0, 0},
      {"day 0", 2024, 5, 0, 0, 0, 0, 0, 0},
      {"April 31", 2024, 4, 31, 0, 0, 0, 0, 0},
      {"29 February of 2023", 2023, 2, 29, 0, 0, 0, 0, 0},
      {"29 February of 1900", 1900, 2, 29, 0, 0, 0, 0, 0},
      {"hour 24", 2024, 5, 1, 24, 0, 0, 0, 0},
      {"minute 60", 2024, 5, 1, 0, 60, 0, 0, 0},
      {"second 60", 2024, 5, 1, 0, 0, 60, 0, 0},
      {"negative second", 2024, 5, 1, 0, 0, -1, 0, 0},
      {"milliseconds 1000", 2024, 5, 1, 0, 0, 0, 1000, 0},
      {"year 1600", 1600, 12, 31, 23, 59, 59, 0, 0},
      // Midnight of 1601 east of Greenwich is still 1600 in UTC.
      {"before 1601 in UTC", 1601, 1, 1, 0, 0, 0, 0, 0},
  };
  for (const LocalCase& c : cases) {
    // The preset 12345 shows that a refused call leaves the output as it was.
    uint64_t file_time = 12345;
    EXPECT_FALSE(LocalTimeToFileTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.milliseconds, &file_time))
        << c.zone;
    EXPECT_EQ(file_time, 12345u) << c.zone;
  }
}

TEST(FileTimeTest, SetFileTimesChangesAccessAndModification) {
  ScratchFolder folder;
  const std::string path = folder / "message.msg";
  // open with O_CREAT creates the empty file, and close releases the descriptor at once.
  close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
  const uint64_t access = FileTimeFromUnix(1700000000, 123456700);
  // A modification time before 1970 must also be stored exactly, as a negative tv_sec.
  const uint64_t write = FileTimeFromUnix(-86400, 0);  // 1969-12-31
  ASSERT_TRUE(SetFileTimes(path.c_str(), access, write));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_atim.tv_sec, 1700000000);
  EXPECT_EQ(info.st_atim.tv_nsec, 123456700);
  EXPECT_EQ(info.st_mtim.tv_sec, -86400);
  EXPECT_EQ(info.st_mtim.tv_nsec, 0);
  EXPECT_FALSE(SetFileTimes((folder / "missing").c_str(), access, write));
}

}  // namespace
}  // namespace platform
