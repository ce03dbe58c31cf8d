#include "plugin/compose/date_header.h"

#include "plugin/shell/text.h"

namespace corvane {

void FormatDateOf(const platform::LocalTime& time, int bias_minutes, char* out, size_t capacity) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int magnitude = bias_minutes < 0 ? -bias_minutes : bias_minutes;
  char zone[16];
  FormatText(zone, sizeof(zone), "%c%02d%02d", bias_minutes <= 0 ? '+' : '-', magnitude / 60, magnitude % 60);
  const int day = time.day_of_week >= 0 && time.day_of_week < 7 ? time.day_of_week : 0;
  const int month = time.month >= 1 && time.month <= 12 ? time.month - 1 : 0;
  FormatText(out, capacity, "%s, %d %s %d %02d:%02d:%02d %s", kDays[day], time.day, kMonths[month], time.year,
             time.hour, time.minute, time.second, zone);
}

void FormatDate(char* out, size_t capacity) {
  // The bias is read right after the time, so both describe the same moment but for
  // the instant a zone changes to or from daylight saving.
  platform::LocalTime now = platform::GetLocalTime();
  FormatDateOf(now, platform::UtcBiasMinutes(), out, capacity);
}

}  // namespace corvane
