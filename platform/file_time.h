// File times: 100 ns units since 1601-01-01 UTC, as the plugin's records keep them.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/clock.h"

namespace platform {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t FileTimeFromUnix(time_t seconds, long nanoseconds = 0);
// Whole seconds and the nanoseconds left over; times before 1970 give negative seconds.
void UnixFromFileTime(uint64_t file_time, time_t* seconds, long* nanoseconds);

// Takes the fields as a local time of this machine and gives the matching UTC file
// time. Fails (false) when the fields do not form a valid time: month outside 1..12,
// a day that the month lacks, hour, minute or second out of range, milliseconds
// outside 0..999, a year before 1601 (also in UTC) or after 30827. A local time that
// exists twice (when summer time ends) counts at its first occurrence; one that does
// not exist (skipped when summer time begins) is read with the offset before the skip.
bool LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second,
                         int milliseconds, uint64_t* file_time);

// Takes the fields as a time of UTC and gives its file time; false on the same
// fields as LocalTimeToFileTime.
bool UtcTimeToFileTime(int year, int month, int day, int hour, int minute, int second, int milliseconds,
                       uint64_t* file_time);

// The local time of this machine at a file time, with the offset
// east of UTC in force then, in seconds. False when the C library cannot convert it.
bool FileTimeToLocalTime(uint64_t file_time, LocalTime* local, long* utc_offset_seconds);

// Sets the access and modification times of an existing file (Linux keeps no
// creation time). False when the file cannot be changed.
bool SetFileTimes(const char* path, uint64_t access_time, uint64_t write_time);

}  // namespace platform
