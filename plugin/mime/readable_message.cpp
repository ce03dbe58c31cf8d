/*
 * Renders a ParsedMessage as plain text. It writes the header lines in a fixed order with aligned
 * labels, then a blank line, then the main text that MainTextPart picks. It ends with an
 * attachment list drawn from the PartFolder entries, skipping the text and HTML ones. Text parts
 * are converted to UTF-8 from their declared character set, and HTML parts are flattened by
 * HtmlToText.
 */
#include "plugin/mime/readable_message.h"

#include <cstdio>

#include "plugin/mime/html_text.h"
#include "plugin/mime/part_folder.h"
#include "plugin/mime/transfer_decoding.h"

namespace corvane {

namespace {

// Day and month names come from fixed English tables, not the locale. The day of the month is
// unpadded and the time fields have two digits.
std::string LocalDate(std::time_t when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // On failure the empty result makes Field leave out the Date line.
  if (localtime_r(&when, &local) == nullptr) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d", kDays[local.tm_wday % 7], local.tm_mday,
                kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

void Field(std::string* out, const char* name, const std::string& value) {
  // An empty value writes no line at all, label included.
  if (value.empty()) return;
  std::string line = value;
  for (char& c : line) {
    // Line breaks and tabs become blanks, so each field stays on one line.
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  *out += name;
  *out += line;
  *out += '\n';
}

std::string Size(long long bytes) {
  if (bytes < 0) return "size unknown";
  std::string digits = std::to_string(bytes);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A blank goes before each digit whose count of remaining digits is a multiple of three:
    // 1234567 becomes "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(' ');
    grouped.push_back(digits[i]);
  }
  // Only exactly 1 is singular; 0 gives "0 bytes".
  return grouped + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

std::string UnixLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::string ReadablePart(std::string_view content, const MimePart& part) {
  if (part.type == "text/html") return HtmlToText(TextToUtf8(content, part.charset));
  // An rfind at position 0 tests for the "text/" prefix.
  if (part.type.rfind("text/", 0) == 0) return UnixLines(TextToUtf8(content, part.charset));
  return std::string(content);
}

std::string ReadableMessage(const ParsedMessage& message) {
  std::string out;
  Field(&out, "From:    ", message.From());
  Field(&out, "To:      ", message.To());
  Field(&out, "Cc:      ", message.Cc());
  std::time_t when = 0;
  if (message.Date(&when)) Field(&out, "Date:    ", LocalDate(when));
  Field(&out, "Subject: ", message.Subject());
  out += '\n';

  bool html = false;
  if (const MimePart* text = MainTextPart(message.Body(), &html)) {
    std::string body = ReadablePart(message.Content(*text), *text);
    out += body;
    // The text always ends in a newline, so the attachment heading starts on a line of its own.
    if (!body.empty() && body.back() != '\n') out += '\n';
  }

  bool listed = false;
  for (const PartEntry& entry : PartFolder(message.Body())) {
    if (entry.role == PartRole::kText || entry.role == PartRole::kHtml) continue;
    // The heading is written once, before the first listed entry; a message without other parts
    // gets none.
    if (!listed) out += "\nAttachments:\n";
    listed = true;
    // An attached message is measured by its bytes as they stand in the message; any other part by
    // its content with the transfer encoding undone.
    std::string size = entry.role == PartRole::kMessage ? "attached message, " + Size(static_cast<long long>(message.MessageBytes(*entry.part).size()))
                                                        : Size(message.Content(*entry.part).size());
    out += "  " + entry.name + "  (" + size + ")\n";
  }
  return out;
}

}  // namespace corvane
