/*
 * Learns the character of each byte of an 8-bit set by having iconv convert every byte alone to
 * UTF-32LE. It inverts such a table into a character-to-byte map and composes two tables into a
 * byte-to-byte map. ReadSetCharacters feeds ReverseSetCharacters, and both feed MapBytes. The
 * UTF-8 encoder and strict decoder serve the converters built on these tables.
 */
#include "platform/byte_characters.h"

#include <iconv.h>

namespace platform {

bool ReadSetCharacters(const char* set, SetCharacters* characters) {
  iconv_t cd = iconv_open("UTF-32LE", set);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (int b = 0; b < 256; ++b) {
    // Without the reset, a stateful set could let an earlier byte change how the next one
    // converts.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh state for every byte
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* in_ptr = &in;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t in_left = 1;
    size_t out_left = sizeof out;
    size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    // Flush a shift state, then demand exactly one character.
    if (done != static_cast<size_t>(-1)) iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
    // A byte is rejected when conversion fails, when it is left unconsumed as the start of a
    // longer sequence, or when it yields anything other than one 4-byte unit, such as nothing or
    // two characters.
    if (done == static_cast<size_t>(-1) || in_left != 0 || sizeof out - out_left != 4) {
      (*characters)[b] = kNoCharacter;
      continue;
    }
    (*characters)[b] = static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
                       static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
  }
  iconv_close(cd);
  return true;
}

std::unordered_map<char32_t, unsigned char> ReverseSetCharacters(const SetCharacters& characters) {
  std::unordered_map<char32_t, unsigned char> bytes;
  for (int b = 0; b < 256; ++b) {
    // Bytes are visited in rising order and emplace keeps the first entry, so the lower of two
    // bytes with one character wins.
    if (characters[b] != kNoCharacter) bytes.emplace(characters[b], static_cast<unsigned char>(b));
  }
  return bytes;
}

void MapBytes(const SetCharacters& from, const SetCharacters& to, unsigned char map[256]) {
  const auto to_bytes = ReverseSetCharacters(to);
  // Byte 0 maps to 0 whatever the sets say, so a terminator survives.
  map[0] = 0;
  for (int b = 1; b < 256; ++b) {
    auto found = to_bytes.find(from[b]);
    map[b] = found == to_bytes.end() ? '?' : found->second;
  }
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+00E9: 0xE9>>6 is 3, giving 0xC3, and 0xE9&0x3F is 0x29, giving 0xA9.
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char32_t ReadUtf8(std::string_view text, size_t* length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  *length = 1;
  // Even for empty text *length is 1, so a caller that always removes *length bytes still
  // advances.
  if (text.empty()) return kNoCharacter;
  unsigned char lead = byte(0);
  if (lead < 0x80) return lead;
  size_t count;
  char32_t c;
  // The range of the second byte excludes overlong forms, surrogates and values past
  // U+10FFFF, so a bad sequence is recognised as early as possible.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could only start overlong two-byte forms. Continuation bytes 80–BF and leads F5 and
  // above fall to the else branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    c = lead & 0x0F;
    // E0 needs A0 or more (else overlong) and ED allows at most 9F (else a surrogate). Below, F0
    // needs 90 or more and F4 allows at most 8F, which caps the value at U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kNoCharacter;
  }
  for (size_t i = 1; i < count; ++i) {
    // A sequence cut off by the end of text fails with *length counting the bytes checked so far.
    if (i >= text.size()) return kNoCharacter;
    unsigned char next = byte(i);
    // For E2 82 41 the third byte fails with *length 2, so the caller skips E2 82 and reads 'A'
    // next.
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return kNoCharacter;
    c = c << 6 | (next & 0x3F);
    *length = i + 1;
  }
  return c;
}

}  // namespace platform
