// Clocks, sleeping and the local time of the machine.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock as an unsigned 32-bit count; it wraps like the
// tick count the protocol code was written for.
uint32_t TickCount();

void SleepMs(uint32_t milliseconds);

struct LocalTime {
  int year;         // e.g. 2026
  int month;        // 1 to 12
  int day;          // 1 to 31
  int day_of_week;  // 0 Sunday to 6 Saturday
  int hour;
  int minute;
  int second;
  int milliseconds;
};

LocalTime GetLocalTime();

// Minutes to add to local time to get UTC at this moment (positive west of Greenwich),
// daylight saving included: the "bias" of a time-zone description.
int UtcBiasMinutes();

}  // namespace platform
