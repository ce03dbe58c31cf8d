/*
 * Both conversions go through Filtered, which pushes bytes through one GMime filter into a memory
 * stream and copies the result out. DecodeTransfer hands it a basic decoder and TextToUtf8 a
 * charset filter. Filtered takes over the caller's reference to the filter.
 */
#include "plugin/mime/transfer_decoding.h"

#include <gmime/gmime.h>

#include "platform/text_conversion.h"
#include "plugin/mime/gmime_use.h"

namespace corvane {

namespace {

// Runs bytes through one GMime filter and gives what comes out.
std::string Filtered(std::string_view bytes, GMimeFilter* filter) {
  // A null filter, as when no charset converter exists, returns the input unchanged.
  if (filter == nullptr) return std::string(bytes);
  GMimeStream* out = g_mime_stream_mem_new();
  GMimeStream* filtered = g_mime_stream_filter_new(out);
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), filter);
  // The stream filter holds its own reference, so the caller's is released here and must not be
  // released again.
  g_object_unref(filter);
  if (!bytes.empty()) g_mime_stream_write(filtered, bytes.data(), bytes.size());
  // Flushing before the unref makes the filter pass on any bytes it still holds into the memory
  // stream.
  g_mime_stream_flush(filtered);
  g_object_unref(filtered);
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
  std::string result(reinterpret_cast<const char*>(array->data), array->len);
  g_object_unref(out);
  return result;
}

}  // namespace

std::string DecodeTransfer(std::string_view bytes, const std::string& encoding) {
  EnsureGMime();
  GMimeContentEncoding kind = g_mime_content_encoding_from_string(encoding.c_str());
  // 7bit, 8bit, binary and unknown names are copied unchanged.
  if (kind != GMIME_CONTENT_ENCODING_BASE64 && kind != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE &&
      kind != GMIME_CONTENT_ENCODING_UUENCODE) {
    return std::string(bytes);
  }
  return Filtered(bytes, g_mime_filter_basic_new(kind, FALSE));
}

std::string TextToUtf8(std::string_view text, const std::string& charset) {
  EnsureGMime();
  if (!charset.empty()) {
    const char* canonical = g_mime_charset_canon_name(charset.c_str());
    // Text labelled UTF-8 or US-ASCII that fails validation falls through to the windows-1252 path
    // below instead of being kept.
    if (g_ascii_strcasecmp(canonical, "utf-8") == 0 || g_ascii_strcasecmp(canonical, "us-ascii") == 0) {
      if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
    } else if (GMimeFilter* filter = g_mime_filter_charset_new(canonical, "UTF-8")) {
      return Filtered(text, filter);
    }
  }
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  return Filtered(text, g_mime_filter_charset_new("windows-1252", "UTF-8"));
}

void CutUtf8(std::string* text, size_t limit) {
  text->resize(platform::Utf8CutLength(*text, limit));
}

}  // namespace corvane
