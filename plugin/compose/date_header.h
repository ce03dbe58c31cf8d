// The value of the Date header of a message sent now, e.g. "Tue, 5 Mar 2002 09:07:03 +0300".
#pragma once

#include <cstddef>

#include "platform/clock.h"

namespace corvane {

inline constexpr size_t kDateSize = 64;

// The local time and the zone's bias in minutes (UTC minus local time).
void FormatDateOf(const platform::LocalTime& time, int bias_minutes, char* out, size_t capacity);

// The machine's local time now.
void FormatDate(char* out, size_t capacity);

}  // namespace corvane
