#include "plugin/panel/header_columns.h"

#include <cstdint>
#include <cstring>

#include "platform/file_time.h"
#include "plugin/compose/encoded_word.h"
#include "plugin/compose/header_field.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr size_t kContentTypeSize = 101;

bool IsSeparator(char c, int separator_set) {
  if (separator_set == kSemicolonSeparator) return c == ';';
  return c == ' ' || c == ',' || c == ':' || c == '\t';
}

int MonthNumber(const char* name) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (CompareNoCase(name, kMonths[i]) == 0) return i + 1;
  }
  return 0;
}

int TokenNumber(const char* text, int index) {
  char token[kTokenSize];
  NthToken(text, index, kDateSeparators, token);
  return static_cast<int>(LeadingNumber(token));
}

bool IsZoneStart(char c) {
  return c == '+' || c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Minutes east of UTC that a zone text names; false when it names no zone (the text
// is empty, a comment, or not understood), and the time is then taken as local.
// Zone names other than the North American ones, and the military letters (whose
// signs RFC 822 got backwards), say nothing reliable: they count as UTC, as RFC 5322
// asks.
bool ZoneOffset(const char* zone, int* minutes) {
  if (zone[0] == '+' || zone[0] == '-') {
    for (int i = 1; i <= 4; ++i) {
      if (zone[i] < '0' || zone[i] > '9') return false;
    }
    if (zone[5] != '\0') return false;
    const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
    const int rest = (zone[3] - '0') * 10 + (zone[4] - '0');
    if (rest > 59) return false;
    *minutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + rest);
    return true;
  }
  static const struct {
    const char* name;
    int minutes;
  } kNames[] = {{"UT", 0},     {"GMT", 0},    {"EST", -300}, {"EDT", -240}, {"CST", -360},
                {"CDT", -300}, {"MST", -420}, {"MDT", -360}, {"PST", -480}, {"PDT", -420}};
  for (const auto& name : kNames) {
    if (CompareNoCase(zone, name.name) == 0) {
      *minutes = name.minutes;
      return true;
    }
  }
  for (const char* p = zone; *p != '\0'; ++p) {
    if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) return false;
  }
  *minutes = 0;
  return zone[0] != '\0';
}

// Writes the time as this machine's local time, in the form of a message's Date field.
bool FormatLocalDate(uint64_t time, char* text, size_t capacity) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  platform::LocalTime local;
  long offset = 0;
  if (time == 0 || !platform::FileTimeToLocalTime(time, &local, &offset)) return false;
  if (local.day_of_week < 0 || local.day_of_week > 6 || local.month < 1 || local.month > 12) return false;
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  FormatText(text, capacity, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[local.day_of_week], local.day,
             kMonthNames[local.month - 1], local.year, local.hour, local.minute, local.second,
             offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return true;
}

void SetTimes(PluginPanelItem* item, uint64_t time) {
  FILETIME t;
  t.dwLowDateTime = static_cast<uint32_t>(time & 0xFFFFFFFFu);
  t.dwHighDateTime = static_cast<uint32_t>(time >> 32);
  item->FindData.ftCreationTime = t;
  item->FindData.ftLastAccessTime = t;
  item->FindData.ftLastWriteTime = t;
}

// The set a message names for its header: Content-Type's charset parameter, else the
// X-Sun-Text-Type value; empty when neither names one. The name may run on past the
// set (a closing quote, further parameters): decoding cuts it there.
void MessageCharset(const char* header_block, char (&charset)[kContentTypeSize]) {
  char content_type[kContentTypeSize];
  GetHeaderField(header_block, "Content-Type:", content_type, sizeof(content_type));
  UpperAscii(content_type);
  if (const char* p = strstr(content_type, "CHARSET")) {
    p += strlen("CHARSET");
    while (*p == ' ' || *p == '=' || *p == '\t' || *p == '"') ++p;
    CopyText(charset, p);
    return;
  }
  char sun_type[kContentTypeSize];
  GetHeaderField(header_block, "X-Sun-Text-Type:", sun_type, sizeof(sun_type));
  const char* p = sun_type;
  while (*p == ' ' || *p == '\t' || *p == '"') ++p;
  CopyText(charset, p);
}

}  // namespace

void NthToken(const char* text, int index, int separator_set, char (&token)[kTokenSize]) {
  token[0] = '\0';
  if (text == nullptr) return;
  const char* p = text;
  while (*p != '\0' && IsSeparator(*p, separator_set)) ++p;
  for (int i = 0; i < index; ++i) {
    while (*p != '\0' && !IsSeparator(*p, separator_set)) ++p;
    if (*p == '\0') return;
    while (*p != '\0' && IsSeparator(*p, separator_set)) ++p;
  }
  size_t length = 0;
  while (p[length] != '\0' && !IsSeparator(p[length], separator_set)) ++length;
  CopyTextN(token, sizeof(token), p, length);
}

void ParseMessageDate(const char* date, PluginPanelItem* item) {
  if (item == nullptr) return;
  if (date == nullptr) date = "";
  // A leading weekday name reads as 0: the date then starts one token later.
  const int start = TokenNumber(date, 0) != 0 ? 0 : 1;
  char month[kTokenSize];
  NthToken(date, start + 1, kDateSeparators, month);
  // The seconds may be left out: the zone then follows the minutes.
  char token[kTokenSize];
  NthToken(date, start + 5, kDateSeparators, token);
  const bool has_seconds = !IsZoneStart(token[0]);
  const int second = has_seconds ? TokenNumber(date, start + 5) : 0;
  if (has_seconds) NthToken(date, start + 6, kDateSeparators, token);

  const int year = TokenNumber(date, start + 2);
  const int day = TokenNumber(date, start);
  const int hour = TokenNumber(date, start + 3);
  const int minute = TokenNumber(date, start + 4);
  uint64_t time = 0;
  int zone_minutes = 0;
  if (!ZoneOffset(token, &zone_minutes)) {
    // No zone given: the sender's clock is all there is, taken as this machine's.
    if (!platform::LocalTimeToFileTime(year, MonthNumber(month), day, hour, minute, second, 0, &time)) time = 0;
  } else if (platform::UtcTimeToFileTime(year, MonthNumber(month), day, hour, minute, second, 0, &time)) {
    // The fields are the sender's wall clock: UTC is that less the zone's offset.
    const int64_t shift = static_cast<int64_t>(zone_minutes) * 60 * 10000000;
    const int64_t moved = static_cast<int64_t>(time) - shift;
    time = moved > 0 ? static_cast<uint64_t>(moved) : 0;
  } else {
    time = 0;
  }
  SetTimes(item, time);
}

void FillHeaderColumns(const CharsetTable* charsets, const char* header_block, PluginPanelItem* item) {
  if (item == nullptr || item->CustomColumnData == nullptr ||
      item->CustomColumnNumber < kHeaderColumnCount) {
    return;
  }
  char* sender = item->CustomColumnData[0];
  char* date = item->CustomColumnData[1];
  char* subject = item->CustomColumnData[2];
  if (sender == nullptr || date == nullptr || subject == nullptr) return;
  if (header_block == nullptr) header_block = "";

  GetHeaderField(header_block, "From:", sender, kSenderColumnSize);
  GetHeaderField(header_block, "Date:", date, kDateColumnSize);
  GetHeaderField(header_block, "Subject:", subject, kSubjectColumnSize);
  ParseMessageDate(date, item);

  char charset[kContentTypeSize];
  MessageCharset(header_block, charset);
  const char* chosen = nullptr;
  if (charset[0] != '\0') {
    chosen = charset;
  } else if (DefaultCharset[0] != '\0') {
    chosen = DefaultCharset;
  }

  DecodeHeaderText(charsets, subject, kSubjectColumnSize, chosen);
  DecodeHeaderText(charsets, date, kDateColumnSize, chosen);
  DecodeHeaderText(charsets, sender, kSenderColumnSize, chosen);

  // The date column shows the message's time as the file times do, in local time; a
  // date that could not be read stays as it was written.
  const FILETIME& t = item->FindData.ftLastWriteTime;
  FormatLocalDate((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime, date, kDateColumnSize);
}

}  // namespace corvane
