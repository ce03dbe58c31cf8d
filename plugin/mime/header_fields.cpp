#include "plugin/mime/header_fields.h"

#include <gmime/gmime.h>

#include "plugin/mime/gmime_use.h"
#include "plugin/mime/mime_part.h"
#include "plugin/mime/transfer_decoding.h"

namespace corvane {

namespace {

// A raw value with its line ends taken out (the blank that began each continued
// line stays) and its last line end dropped.
std::string Unfolded(std::string_view raw) {
  std::string value;
  for (char c : raw) {
    if (c != '\r' && c != '\n') value += c;
  }
  return value;
}

bool IsRawEightBit(const char* raw) {
  if (raw == nullptr) return false;
  bool eight_bit = false;
  for (const char* c = raw; *c != '\0'; ++c) eight_bit = eight_bit || (static_cast<unsigned char>(*c) & 0x80) != 0;
  return eight_bit && g_utf8_validate(raw, -1, nullptr) == FALSE;
}

// The blanks between a field's colon and its value, which GMime keeps in the raw
// value only; "From:x" and "From: x" stay apart for a pattern.
std::string_view LeadingBlanks(const char* raw) {
  if (raw == nullptr) return {};
  std::string_view text(raw);
  size_t n = 0;
  while (n < text.size() && (text[n] == ' ' || text[n] == '\t')) ++n;
  return text.substr(0, n);
}

}  // namespace

std::vector<HeaderField> DecodedHeaderFields(std::string_view block) {
  std::vector<HeaderField> fields;
  if (block.empty()) return fields;
  EnsureGMime();
  // The block is read as the head of a part: every field stays in the one list in
  // its order (a message would move the Content fields to its body).
  std::string text(block);
  text += "\r\n";
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(text.data(), text.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  g_object_unref(stream);
  GMimeObject* part = g_mime_parser_construct_part(parser, nullptr);
  g_object_unref(parser);
  if (part == nullptr) return fields;
  GMimeHeaderList* headers = g_mime_object_get_header_list(part);
  const int count = headers != nullptr ? g_mime_header_list_get_count(headers) : 0;
  for (int i = 0; i < count && fields.size() < kMimeMaxHeaderFields; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    const char* name = g_mime_header_get_name(header);
    const char* raw = g_mime_header_get_raw_value(header);
    HeaderField field;
    field.line = name != nullptr ? name : "";
    field.line += ':';
    if (IsRawEightBit(raw)) {
      field.utf8 = false;
      std::string value = Unfolded(raw);
      if (value.size() > kMimeMaxHeaderBytes) value.resize(kMimeMaxHeaderBytes);
      field.line += value;
    } else {
      const char* value = g_mime_header_get_value(header);
      std::string decoded = value != nullptr ? value : "";
      CutUtf8(&decoded, kMimeMaxHeaderBytes);
      field.line += LeadingBlanks(raw);
      field.line += decoded;
    }
    fields.push_back(std::move(field));
  }
  g_object_unref(part);
  return fields;
}

}  // namespace corvane
