#include "plugin/compose/encoded_word.h"

#include <cstring>
#include <memory>
#include <new>

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/text_conversion.h"
#include "plugin/compose/charset_conversion.h"
#include "plugin/compose/q_encoding.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// A set name longer than any entry's Name can match none, however it is cut.
constexpr size_t kCharsetNameSize = 64;
constexpr size_t kEncodingNameSize = 16;

const char* EndOfText(const char* text) { return text + strlen(text); }

// Copies up to the next "?" and gives its position, or null when the text ends first.
const char* CopyToQuestionMark(const char* from, char* out, size_t capacity) {
  const char* mark = strchr(from, '?');
  if (mark == nullptr) return nullptr;
  CopyTextN(out, capacity, from, static_cast<size_t>(mark - from));
  return mark;
}

// The message's set name ends where a parameter list or a quoted string would go on.
void CutCharsetName(char* name) {
  for (; *name != '\0'; ++name) {
    unsigned char c = static_cast<unsigned char>(*name);
    if (c <= 0x20 || c == '"' || c == ';') {
      *name = '\0';
      return;
    }
  }
}

}  // namespace

const char* SplitEncodedWord(const char* text, char* charset, size_t charset_capacity,
                             char* encoding, size_t encoding_capacity, char* encoded,
                             size_t encoded_capacity) {
  CopyText(charset, charset_capacity, "");
  CopyText(encoding, encoding_capacity, "");
  CopyText(encoded, encoded_capacity, "");
  const char* start = strstr(text, "=?");
  if (start == nullptr) return text;
  const char* first_close = strstr(start, "?=");
  const char* broken_off = first_close != nullptr ? first_close : EndOfText(text);

  const char* mark = CopyToQuestionMark(start + 2, charset, charset_capacity);
  if (mark == nullptr) return broken_off;
  mark = CopyToQuestionMark(mark + 1, encoding, encoding_capacity);
  if (mark == nullptr) return broken_off;
  const char* body = mark + 1;
  const char* close = strstr(body, "?=");
  if (close == nullptr) {
    CopyText(encoded, encoded_capacity, body);
    return EndOfText(body);
  }
  CopyTextN(encoded, encoded_capacity, body, static_cast<size_t>(close - body));
  return close + 2;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool AllBlank(const char* from, const char* to) {
  for (; from < to; ++from) {
    if (!IsBlank(*from)) return false;
  }
  return true;
}

bool HasEightBit(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

void AppendInConsole(const CharsetTable* table, std::string_view bytes, const char* charset, std::string* out) {
  if (bytes.empty()) return;
  const bool no_set = charset == nullptr || *charset == '\0' || CompareNoCase(charset, "us-ascii") == 0;
  if (!platform::ConsoleIsUtf8()) {
    // The 8-bit page: the character tables (the built-in and the user's own) decide
    // first, as they always have; any other set iconv knows comes through iconv.
    if (no_set || !HasEightBit(bytes)) {
      out->append(bytes);
      return;
    }
    const int index = FindCharset(table, charset);
    if (index >= 0 && table->Entries[index].TableNumber >= 0) {
      const unsigned char* map = table->Entries[index].DecodeTable;
      for (char c : bytes) out->push_back(static_cast<char>(map[static_cast<unsigned char>(c)]));
      return;
    }
    platform::ConvertToConsole(bytes, charset, out);
    return;
  }
  // ASCII reads the same in every set but those that switch or shift in ASCII
  // (ISO-2022-*, UTF-7, HZ): those go through iconv.
  if (!HasEightBit(bytes) && (no_set || bytes.find_first_of("\x1B+~") == std::string_view::npos)) {
    out->append(bytes);
    return;
  }
  if (no_set) {
    // Raw 8-bit text with no set to go by: UTF-8 when it reads as UTF-8, else the set
    // the detector finds, else replacement characters.
    if (platform::IsValidUtf8(bytes)) {
      out->append(bytes);
      return;
    }
    const std::string detected = platform::DetectCharset(bytes);
    platform::ConvertToConsole(bytes, detected.empty() ? nullptr : detected.c_str(), out);
    return;
  }
  platform::ConvertToConsole(bytes, charset, out);
}

void DecodeHeaderText(const CharsetTable* table, char* value, size_t capacity,
                      const char* message_charset) {
  if (value == nullptr || capacity == 0) return;
  char charset_buffer[kCharsetNameSize];
  const char* charset = nullptr;
  if (message_charset != nullptr) {
    CopyText(charset_buffer, message_charset);
    CutCharsetName(charset_buffer);
    charset = charset_buffer;
  }

  const size_t length = strnlen(value, capacity - 1);
  const std::string original(value, length);
  std::string decoded_word(length + 1, '\0');
  std::vector<char> encoded(length + 1);
  std::string result;
  result.reserve(length * 2);

  // Raw text outside encoded words. On the UTF-8 page, text that reads as UTF-8 is
  // taken as it is, whatever set the message names: mail of today writes it so.
  auto put_raw = [&](std::string_view raw) {
    if (platform::ConsoleIsUtf8() && HasEightBit(raw) && platform::IsValidUtf8(raw)) {
      result.append(raw);
      return;
    }
    AppendInConsole(table, raw, charset, &result);
  };

  // The bytes of adjacent words in one set are joined before they are converted: a
  // sender may split a character between two words.
  std::string pending;
  char pending_charset[kCharsetNameSize] = "";
  auto flush = [&] {
    AppendInConsole(table, pending, pending_charset, &result);
    pending.clear();
  };

  const char* text = original.c_str();
  const char* rest = text;
  const char* last_word_end = nullptr;
  char word_charset[kCharsetNameSize];
  char encoding[kEncodingNameSize];
  for (const char* word = strstr(rest, "=?"); word != nullptr; word = strstr(rest, "=?")) {
    // Blanks between two encoded words belong to neither.
    const bool between_words = last_word_end == rest && AllBlank(rest, word);
    if (!between_words) {
      flush();
      put_raw(std::string_view(rest, static_cast<size_t>(word - rest)));
    }
    rest = SplitEncodedWord(word, word_charset, sizeof(word_charset), encoding, sizeof(encoding),
                            encoded.data(), length + 1);
    // RFC 2231 lets a language follow the set: "utf-8*ru".
    if (char* star = strchr(word_charset, '*')) *star = '\0';
    size_t decoded_length = 0;
    decoded_word[0] = '\0';
    if (CompareNoCase(encoding, "b") == 0) {
      decoded_length = DecodeBase64(encoded.data(), strlen(encoded.data()), decoded_word.data(), length + 1);
    } else if (CompareNoCase(encoding, "q") == 0) {
      decoded_length = DecodeQ(encoded.data(), strlen(encoded.data()), decoded_word.data(), length + 1);
    }
    if (CompareNoCase(word_charset, pending_charset) != 0) {
      flush();
      CopyText(pending_charset, word_charset);
    }
    pending.append(decoded_word.data(), strnlen(decoded_word.data(), decoded_length));
    last_word_end = rest;
  }
  flush();
  put_raw(std::string_view(rest));

  // Back into the caller's buffer, cut between characters.
  size_t keep = result.size() < capacity ? result.size() : capacity - 1;
  if (platform::ConsoleIsUtf8()) keep = platform::Utf8CutLength(result, keep);
  size_t used = 0;
  for (size_t i = 0; i < keep; ++i) {
    if (result[i] != '\0') value[used++] = result[i];
  }
  value[used] = '\0';
}

}  // namespace corvane
