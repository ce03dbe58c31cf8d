#include "plugin/compose/encoded_word.h"

#include <cstring>
#include <memory>
#include <new>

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

// Appends bytes to a terminated text whose length is tracked; zero bytes are dropped.
struct Output {
  char* text;
  size_t capacity;
  size_t used;
  void Put(char c) {
    if (c == '\0' || used + 1 >= capacity) return;
    text[used++] = c;
    text[used] = '\0';
  }
  void Put(const char* s) {
    for (; *s != '\0'; ++s) Put(*s);
  }
};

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
  // The original value, then room for one encoded text and its decoding.
  std::unique_ptr<char[]> scratch(new (std::nothrow) char[3 * (length + 1)]);
  if (!scratch) return;  // left undecoded
  char* original = scratch.get();
  char* encoded = original + length + 1;
  char* decoded = encoded + length + 1;
  CopyTextN(original, length + 1, value, length);

  Output out{value, capacity, 0};
  value[0] = '\0';
  // The message's set is looked up once for all the bytes outside the encoded words.
  const unsigned char* map = ConsoleMapOf(table, charset);
  auto put_converted = [&](char c) {
    out.Put(map != nullptr ? static_cast<char>(map[static_cast<unsigned char>(c)]) : c);
  };
  const char* rest = original;
  char word_charset[kCharsetNameSize];
  char encoding[kEncodingNameSize];
  for (const char* word = strstr(rest, "=?"); word != nullptr; word = strstr(rest, "=?")) {
    for (; rest < word; ++rest) put_converted(*rest);
    rest = SplitEncodedWord(word, word_charset, sizeof(word_charset), encoding, sizeof(encoding),
                            encoded, length + 1);
    decoded[0] = '\0';
    if (CompareNoCase(encoding, "b") == 0) {
      DecodeBase64(encoded, strlen(encoded), decoded, length + 1);
    } else if (CompareNoCase(encoding, "q") == 0) {
      DecodeQ(encoded, strlen(encoded), decoded, length + 1);
    }
    ConvertText(table, decoded, word_charset);
    out.Put(decoded);
  }
  for (; *rest != '\0'; ++rest) put_converted(*rest);
}

}  // namespace corvane
