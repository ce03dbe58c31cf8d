#include "platform/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochGapSeconds = 11644473600;
// The last year a 64-bit file time reaches.
constexpr int kLastYear = 30827;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Seconds east of UTC in force at that moment.
int64_t UtcOffsetAt(time_t moment) {
  tm fields{};
  if (localtime_r(&moment, &fields) == nullptr) return 0;
  return fields.tm_gmtoff;
}

}  // namespace

uint64_t FileTimeFromUnix(time_t seconds, long nanoseconds) {
  // Whole seconds hidden in the nanoseconds move over first, so that the rest is 0 or more.
  int64_t whole_seconds = static_cast<int64_t>(seconds);
  int64_t rest = nanoseconds % 1000000000L;
  int64_t carried = nanoseconds / 1000000000L - (rest < 0 ? 1 : 0);
  if (rest < 0) rest += 1000000000L;
  int64_t since_1601;
  if (__builtin_add_overflow(whole_seconds, carried, &whole_seconds) ||
      __builtin_add_overflow(whole_seconds, kEpochGapSeconds, &since_1601)) {
    return whole_seconds < 0 ? 0 : UINT64_MAX;
  }
  if (since_1601 < 0) return 0;
  const uint64_t whole = static_cast<uint64_t>(since_1601);
  if (whole > UINT64_MAX / kTicksPerSecond - 1) return UINT64_MAX;
  return whole * kTicksPerSecond + static_cast<uint64_t>(rest) / 100;
}

void UnixFromFileTime(uint64_t file_time, time_t* seconds, long* nanoseconds) {
  // Floor division: the nanoseconds are always 0 or more.
  const uint64_t whole = file_time / kTicksPerSecond;
  const uint64_t rest = file_time % kTicksPerSecond;
  *seconds = static_cast<time_t>(static_cast<int64_t>(whole) - kEpochGapSeconds);
  *nanoseconds = static_cast<long>(rest) * 100;
}

namespace {

bool ValidFields(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  return year >= 1601 && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59 && milliseconds >= 0 && milliseconds <= 999;
}

}  // namespace

bool UtcTimeToFileTime(int year, int month, int day, int hour, int minute, int second, int milliseconds,
                       uint64_t* file_time) {
  if (!ValidFields(year, month, day, hour, minute, second, milliseconds)) return false;
  const int64_t utc = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  *file_time = FileTimeFromUnix(static_cast<time_t>(utc), milliseconds * 1000000L);
  return true;
}

bool FileTimeToLocalTime(uint64_t file_time, LocalTime* local, long* utc_offset_seconds) {
  time_t seconds;
  long nanoseconds;
  UnixFromFileTime(file_time, &seconds, &nanoseconds);
  tm fields{};
  if (localtime_r(&seconds, &fields) == nullptr) return false;
  *local = LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_wday,
                     fields.tm_hour,        fields.tm_min,     fields.tm_sec,  static_cast<int>(nanoseconds / 1000000)};
  *utc_offset_seconds = fields.tm_gmtoff;
  return true;
}

// The local fields are first counted as if they were UTC, then moved by the offset in
// force at that moment, so that every year from 1601 on works whatever mktime
// supports. Around a change of the offset: a local time that exists twice is taken at
// its first occurrence; one that does not exist (the hour skipped in spring) is read
// with the offset in force before the change, which lands after the skip.
bool LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second,
                         int milliseconds, uint64_t* file_time) {
  if (!ValidFields(year, month, day, hour, minute, second, milliseconds)) return false;
  const int64_t local = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  // One day on either side of the moment lies beyond any zone's offset, so these are
  // the offsets before and after a change near it.
  const int64_t offset_before = UtcOffsetAt(static_cast<time_t>(local - 86400));
  const int64_t offset_after = UtcOffsetAt(static_cast<time_t>(local + 86400));
  const int64_t with_before = local - offset_before;
  const int64_t with_after = local - offset_after;
  const bool before_fits = UtcOffsetAt(static_cast<time_t>(with_before)) == offset_before;
  const bool after_fits = UtcOffsetAt(static_cast<time_t>(with_after)) == offset_after;
  int64_t utc = with_before;
  if (before_fits && after_fits) utc = std::min(with_before, with_after);
  else if (after_fits) utc = with_after;
  if (utc + kEpochGapSeconds < 0) return false;  // before 1601 in UTC
  *file_time = FileTimeFromUnix(static_cast<time_t>(utc), milliseconds * 1000000L);
  return true;
}

bool SetFileTimes(const char* path, uint64_t access_time, uint64_t write_time) {
  if (path == nullptr) return false;
  timespec times[2];
  UnixFromFileTime(access_time, &times[0].tv_sec, &times[0].tv_nsec);
  UnixFromFileTime(write_time, &times[1].tv_sec, &times[1].tv_nsec);
  return utimensat(AT_FDCWD, path, times, 0) == 0;
}

}  // namespace platform
