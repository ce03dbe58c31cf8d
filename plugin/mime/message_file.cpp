/*
 * Reads header fields directly from raw message bytes, line by line, without a full parse.
 * LooksLikeMessage checks that the bytes begin with a complete header block. ImapDateTime takes
 * the first Date field through FieldValue, has GMime read it, and writes it as an IMAP4 date-time.
 * Both compare field names through NameIs, which ignores case and any blanks before the colon.
 */
#include "plugin/mime/message_file.h"

#include <gmime/gmime.h>

#include <cctype>
#include <cstdio>

#include "plugin/mime/gmime_use.h"

namespace corvane {

namespace {

bool NameIs(std::string_view line, size_t colon, const char* name) {
  std::string_view field = line.substr(0, colon);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  return field.size() == std::char_traits<char>::length(name) && g_ascii_strncasecmp(field.data(), name, field.size()) == 0;
}

// The value of the first field `name` of the header block, unfolded; empty when none.
std::string FieldValue(std::string_view message, const char* name) {
  std::string value;
  bool inside = false;
  size_t at = 0;
  while (at < message.size()) {
    size_t end = message.find('\n', at);
    if (end == std::string_view::npos) end = message.size();
    std::string_view line = message.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    // An empty line ends the header block; whatever was found so far is the result.
    if (line.empty()) break;
    if (line[0] == ' ' || line[0] == '\t') {
      if (inside) value.append(line);
      continue;
    }
    // The next field ends the value, so only the first matching field is read.
    if (inside) break;
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && NameIs(line, colon, name)) {
      inside = true;
      // The text after the colon is kept with its leading blank; continuation lines are appended
      // without their line ends.
      value.append(line.substr(colon + 1));
    }
  }
  return value;
}

}  // namespace

bool LooksLikeMessage(std::string_view head) {
  bool from = false;
  bool other = false;
  int fields = 0;
  size_t at = 0;
  while (at < head.size()) {
    size_t end = head.find('\n', at);
    // The head is only the first bytes of a file, so a block that does not end within it is not
    // accepted.
    if (end == std::string_view::npos) return false;  // the header block never ends here
    std::string_view line = head.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    if (line.empty()) return from && other;
    if (line[0] == ' ' || line[0] == '\t') {
      // A continued line before any field cannot belong to a header block.
      if (fields == 0) return false;
      continue;
    }
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    for (size_t i = 0; i < colon; ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      // Field names must be printable ASCII without blanks, so a line such as "From a@b Mon 12:00"
      // fails here.
      if (c <= 32 || c >= 127) return false;
    }
    ++fields;
    if (NameIs(line, colon, "From")) from = true;
    if (NameIs(line, colon, "Date") || NameIs(line, colon, "Message-ID") || NameIs(line, colon, "Subject")) {
      other = true;
    }
  }
  return false;
}

std::string ImapDateTime(std::string_view message) {
  EnsureGMime();
  const std::string value = FieldValue(message, "Date");
  if (value.empty()) return "";
  GDateTime* date = g_mime_utils_header_decode_date(value.c_str());
  if (date == nullptr) return "";
  // The format prints a four-digit year, so any year outside 1000–9999 gives no date.
  if (g_date_time_get_year(date) < 1000 || g_date_time_get_year(date) > 9999) {
    g_date_time_unref(date);
    return "";
  }
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The offset is in minutes: −3 h 30 min gives −210, printed as "-0330".
  const long offset = static_cast<long>(g_date_time_get_utc_offset(date) / G_TIME_SPAN_MINUTE);
  const long magnitude = offset < 0 ? -offset : offset;
  char text[64];
  // GLib months run 1–12, so (month + 11) % 12 maps 1 to Jan and 12 to Dec.
  std::snprintf(text, sizeof text, "%02d-%s-%04d %02d:%02d:%02d %c%02ld%02ld", g_date_time_get_day_of_month(date),
                kMonths[(g_date_time_get_month(date) + 11) % 12], g_date_time_get_year(date),
                g_date_time_get_hour(date), g_date_time_get_minute(date), g_date_time_get_second(date),
                offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  g_date_time_unref(date);
  return text;
}

}  // namespace corvane
