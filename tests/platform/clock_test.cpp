/*
 * Tests the clock helpers. TickCount is measured against a sleep, UtcBiasMinutes is checked under
 * fixed TZ strings, and GetLocalTime is carried through LocalTimeToFileTime and UnixFromFileTime
 * back to a Unix moment that must fall between two readings of time().
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/file_time.h"
#include "tests/platform/scratch.h"

namespace platform {
namespace {

using platform_test::ScopedEnvironment;

TEST(ClockTest, TheTickCountMovesAtLeastAsFarAsTheSleep) {
  const uint32_t start = TickCount();
  SleepMs(30);
  // Casting the difference to uint32_t keeps the measured span correct even if the counter wraps
  // between the two readings.
  EXPECT_GE(static_cast<uint32_t>(TickCount() - start), 30u);
}

TEST(ClockTest, BiasIsTheMinutesFromLocalTimeToUtc) {
  struct Case {
    const char* zone;
    int bias;
  } cases[] = {{"UTC0", 0}, {"<+03>-3", -180}, {"EST5", 300}, {"<+0530>-5:30", -330}};
  for (const Case& c : cases) {
    ScopedEnvironment zone("TZ", c.zone);
    EXPECT_EQ(UtcBiasMinutes(), c.bias) << c.zone;
  }
}

TEST(ClockTest, LocalTimeIsNowInTheLocalZone) {
  ScopedEnvironment zone("TZ", "<+03>-3");
  const time_t before = time(nullptr);
  const LocalTime now = GetLocalTime();
  const time_t after = time(nullptr);
  uint64_t file_time = 0;
  ASSERT_TRUE(LocalTimeToFileTime(now.year, now.month, now.day, now.hour, now.minute, now.second,
                                  now.milliseconds, &file_time));
  time_t seconds = 0;
  long nanoseconds = 0;
  UnixFromFileTime(file_time, &seconds, &nanoseconds);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  tm fields{};
  gmtime_r(&seconds, &fields);
  // At +03 the local weekday is one day ahead of the UTC weekday from 21:00 UTC onward. For
  // example, Saturday 22:00 UTC is Sunday 01:00 local, and (6 + 1) % 7 gives 0.
  EXPECT_EQ(now.day_of_week, (fields.tm_wday + (fields.tm_hour >= 21 ? 1 : 0)) % 7);
}

}  // namespace
}  // namespace platform
