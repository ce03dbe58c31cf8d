/*
 * Thin wrappers over POSIX clocks: monotonic milliseconds, a sleep that survives signals,
 * broken-down local time, and the current UTC offset as a bias.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Truncation to 32 bits is the wrap the callers expect.
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // 2^32 ms is about 49.7 days, after which the count starts again from zero.
  return static_cast<uint32_t>(ms);
}

void SleepMs(uint32_t milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns; nanosleep writes what remains back into left, so a retry
  // sleeps only the rest.
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal must not cut the sleep short.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

LocalTime GetLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm fields{};
  localtime_r(&now.tv_sec, &fields);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_wday,
                   fields.tm_hour,        fields.tm_min,     fields.tm_sec,  static_cast<int>(now.tv_nsec / 1000000)};
}

int UtcBiasMinutes() {
  time_t now = time(nullptr);
  tm fields{};
  if (localtime_r(&now, &fields) == nullptr) return 0;
  // tm_gmtoff is seconds east of UTC, so UTC+3 gives 10800 s and a bias of -180. If localtime_r
  // fails, the result is 0, as for UTC.
  return static_cast<int>(-(fields.tm_gmtoff / 60));
}

}  // namespace platform
