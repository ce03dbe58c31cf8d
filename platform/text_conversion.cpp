#include "platform/text_conversion.h"

#include <errno.h>
#include <iconv.h>
#include <strings.h>
#include <uchardet/uchardet.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_characters.h"
#include "platform/code_page.h"

namespace platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter reads gconv modules: a listing converts thousands of headers in
// a few sets, so each thread keeps the converters it opened.
class Converters {
 public:
  ~Converters() {
    for (auto& entry : open_) {
      if (entry.cd != kNoConverter) iconv_close(entry.cd);
    }
  }
  // A converter reset to its initial state, or kNoConverter.
  iconv_t Get(const char* from, const char* to) {
    for (auto& entry : open_) {
      if (strcasecmp(entry.from.c_str(), from) == 0 && strcasecmp(entry.to.c_str(), to) == 0) {
        if (entry.cd != kNoConverter) iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);
        return entry.cd;
      }
    }
    if (open_.size() >= kKept) {
      if (open_.front().cd != kNoConverter) iconv_close(open_.front().cd);
      open_.erase(open_.begin());
    }
    open_.push_back({from, to, iconv_open(to, from)});
    return open_.back().cd;
  }

 private:
  static constexpr size_t kKept = 24;
  struct Entry {
    std::string from, to;
    iconv_t cd;
  };
  std::vector<Entry> open_;
};

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

// A name that iconv can be asked about: no empty name, no option suffixes, no
// characters that no set name has.
bool PlausibleName(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  size_t length = 0;
  for (const char* p = name; *p != '\0'; ++p, ++length) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '_' || c == '.' || c == ':';
    if (!allowed || length > 40) return false;
  }
  return true;
}

// Converts all of `bytes`; an invalid or unconvertible input sequence becomes
// `replacement` and one byte of the input is skipped (a whole character when the input
// is UTF-8). False when the converter cannot be had.
bool Convert(std::string_view bytes, const char* from, const char* to, std::string_view replacement,
             std::string* out) {
  if (!PlausibleName(from) || !PlausibleName(to)) return false;
  iconv_t cd = ThreadConverters().Get(from, to);
  if (cd == kNoConverter) return false;
  const bool from_utf8 = strcasecmp(from, "UTF-8") == 0;
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char buffer[1024];
  while (in_left > 0) {
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    size_t done = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    out->append(buffer, sizeof buffer - out_left);
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut by the end: replace it and go on after it.
    out->append(replacement);
    size_t skip = 1;
    if (from_utf8) ReadUtf8(std::string_view(in, in_left), &skip);
    if (skip > in_left) skip = in_left;
    in += skip;
    in_left -= skip;
  }
  // Back to the initial shift state (ISO-2022-JP ends in ASCII).
  char* out_ptr = buffer;
  size_t out_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
  out->append(buffer, sizeof buffer - out_left);
  return true;
}

}  // namespace

bool IsKnownCharset(const char* charset) {
  return PlausibleName(charset) && ThreadConverters().Get(charset, "UTF-8") != kNoConverter;
}

bool ConvertToConsole(std::string_view bytes, const char* charset, std::string* out) {
  std::string utf8;
  bool known = Convert(bytes, charset, "UTF-8", kReplacementUtf8, &utf8);
  if (!known) {
    utf8.clear();
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) utf8.push_back(c);
      else utf8 += kReplacementUtf8;
    }
  }
  *out += ConsoleIsUtf8() ? utf8 : Utf8ToConsole(utf8);
  return known;
}

bool ConvertFromConsole(std::string_view console, const char* charset, std::string* out, bool* lossless) {
  std::string utf8 = ConsoleToUtf8(console);
  std::string converted;
  if (!Convert(utf8, "UTF-8", charset, "?", &converted)) return false;
  // iconv stops at a character the set lacks just as at a bad one: both show as "?".
  if (lossless != nullptr) {
    std::string back;
    Convert(converted, charset, "UTF-8", "?", &back);
    if (back != utf8) *lossless = false;
  }
  *out += converted;
  return true;
}

bool ConvertBetween(std::string_view bytes, const char* from, const char* to, std::string* out) {
  return Convert(bytes, from, to, "?", out);
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    size_t length;
    if (ReadUtf8(text, &length) == kNoCharacter) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t length;
    if (ReadUtf8(text, &length) == kNoCharacter) out += kReplacementUtf8;
    else out.append(text.data(), length);
    text.remove_prefix(length);
  }
  return out;
}

size_t Utf8CutLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t cut = limit;
  // Back over continuation bytes to the start of the character that does not fit.
  size_t back = 0;
  while (cut > 0 && back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
    ++back;
  }
  if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) return limit;  // not UTF-8 at all
  return cut;
}

size_t Utf8UnfinishedTail(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return needed > back ? back : 0;
  }
  return 0;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  while (!text.empty()) {
    size_t length;
    ReadUtf8(text, &length);
    text.remove_prefix(length);
    ++count;
  }
  return count;
}

size_t Utf8Offset(std::string_view text, size_t index) {
  size_t offset = 0;
  for (size_t i = 0; i < index && offset < text.size(); ++i) {
    size_t length;
    ReadUtf8(text.substr(offset), &length);
    offset += length;
  }
  return offset;
}

std::string DetectCharset(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                      uchardet_delete);
  if (!detector || bytes.empty()) return {};
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* detected = uchardet_get_charset(detector.get());
  if (detected == nullptr || *detected == '\0' || strcasecmp(detected, "ASCII") == 0) return {};
  return IsKnownCharset(detected) ? detected : std::string();
}

}  // namespace platform
