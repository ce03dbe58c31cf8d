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
  uint64_t time = 0;
  if (!platform::LocalTimeToFileTime(TokenNumber(date, start + 2), MonthNumber(month),
                                     TokenNumber(date, start), TokenNumber(date, start + 3),
                                     TokenNumber(date, start + 4), TokenNumber(date, start + 5), 0,
                                     &time)) {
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
}

}  // namespace corvane
