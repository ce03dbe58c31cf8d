/*
 * Translates between console text and the Unicode characters it shows on a UTF-8 terminal. For the
 * 8-bit page, a pair of tables built once maps each byte to a character and back, made by running
 * each byte through the platform's 8-bit-to-UTF-8 conversion. On the UTF-8 page the functions
 * decode and encode UTF-8 with a decoder that never fails. Each console function checks
 * platform::ConsoleIsUtf8 on every call instead of keeping the answer.
 */
#include "host/tui/glyphs.h"

#include <array>
#include <unordered_map>

#include "platform/code_page.h"
#include "platform/text_conversion.h"

namespace host {

namespace {

struct Tables {
  std::array<char32_t, 256> glyph{};
  std::unordered_map<char32_t, unsigned char> byte;
};

const Tables& GetTables() {
  // A function-local static is built on first use, and C++ makes that initialization thread-safe.
  static const Tables tables = [] {
    Tables t;
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      std::u32string decoded = DecodeUtf8(platform::EightBitToUtf8(std::string_view(&c, 1)));
      // A byte that does not become exactly one character shows as '?'.
      char32_t glyph = decoded.size() == 1 ? decoded[0] : U'?';
      if (b < 0x20 || b == 0x7F) glyph = U'\u00B7';
      t.glyph[b] = glyph;
      // Only printable bytes with a real character enter the reverse map; emplace keeps the first
      // entry, so a character shown by two bytes maps back to the lower one.
      if (b >= 0x20 && b != 0x7F && glyph != U'?') t.byte.emplace(glyph, static_cast<unsigned char>(b));
    }
    // '?' maps back to itself, although the check above left byte '?' out.
    t.byte[U'?'] = '?';
    return t;
  }();
  return tables;
}

}  // namespace

char32_t ConsoleGlyph(unsigned char byte) { return GetTables().glyph[byte]; }

unsigned char ConsoleByte(char32_t glyph) {
  const auto& map = GetTables().byte;
  auto it = map.find(glyph);
  // Byte 0 is never in the map, so 0 can stand for a character the page lacks.
  return it == map.end() ? 0 : it->second;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the count of continuation bytes: 110xxxxx one, 1110xxxx
    // two, 11110xxx three; a stray continuation byte or 0xF8 and above gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: 0x3F >> 1 = 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t glyph = extra == 0 ? c : c & (0x3F >> extra);
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      // A cut or broken sequence gives one U+FFFD and restarts at the next byte, so 0xC3 0x41
      // decodes as U+FFFD, then 'A'.
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        good = false;
        break;
      }
      glyph = (glyph << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (!good) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(glyph);
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(char32_t g) {
  std::string out;
  if (g < 0x80) {
    out += static_cast<char>(g);
  } else if (g < 0x800) {
    // Example: U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (g >> 6));
    out += static_cast<char>(0x80 | (g & 0x3F));
  } else if (g < 0x10000) {
    out += static_cast<char>(0xE0 | (g >> 12));
    out += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (g & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (g >> 18));
    out += static_cast<char>(0x80 | ((g >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (g & 0x3F));
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t g : text) out += EncodeUtf8(g);
  return out;
}

std::string ConsoleCharacter(char32_t glyph) {
  // On a UTF-8 console control characters have no bytes and come back empty.
  if (platform::ConsoleIsUtf8()) return glyph < 0x20 || glyph == 0x7F ? std::string() : EncodeUtf8(glyph);
  unsigned char byte = ConsoleByte(glyph);
  return byte == 0 ? std::string() : std::string(1, static_cast<char>(byte));
}

char32_t ConsoleGlyphAt(std::string_view console, size_t offset, size_t* length) {
  *length = offset < console.size() ? 1 : 0;
  if (offset >= console.size()) return 0;
  if (!platform::ConsoleIsUtf8()) return ConsoleGlyph(static_cast<unsigned char>(console[offset]));
  unsigned char lead = static_cast<unsigned char>(console[offset]);
  // A bad lead byte or a sequence running past the end takes one byte, so callers always move
  // forward.
  size_t need = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
  if (offset + need > console.size()) need = 1;
  std::u32string decoded = DecodeUtf8(console.substr(offset, need));
  if (decoded.size() != 1) return U'\uFFFD';
  *length = need;
  char32_t g = decoded[0];
  return g < 0x20 || g == 0x7F ? U'\u00B7' : g;
}

size_t ConsoleCutLength(std::string_view console, size_t limit) {
  if (console.size() <= limit) return console.size();
  return platform::ConsoleIsUtf8() ? platform::Utf8CutLength(console, limit) : limit;
}

size_t PreviousCharacter(std::string_view console, size_t offset) {
  if (offset == 0) return 0;
  if (!platform::ConsoleIsUtf8()) return offset - 1;
  size_t start = offset - 1;
  while (start > 0 && offset - start < 4 && (static_cast<unsigned char>(console[start]) & 0xC0) == 0x80) --start;
  size_t length;
  ConsoleGlyphAt(console, start, &length);
  // When the start found does not decode to a character ending exactly at offset, the single byte
  // before offset is taken.
  return start + length == offset ? start : offset - 1;
}

std::u32string ConsoleGlyphs(std::string_view console) {
  if (platform::ConsoleIsUtf8()) {
    std::u32string out = DecodeUtf8(console);
    for (char32_t& g : out) {
      if (g < 0x20 || g == 0x7F) g = U'\u00B7';
    }
    return out;
  }
  std::u32string out;
  out.reserve(console.size());
  for (char c : console) out.push_back(ConsoleGlyph(static_cast<unsigned char>(c)));
  return out;
}

std::string ToConsole(std::u32string_view glyphs) {
  if (platform::ConsoleIsUtf8()) return EncodeUtf8(glyphs);
  std::string out;
  for (char32_t g : glyphs) {
    unsigned char b = ConsoleByte(g);
    // A missing character becomes '?' instead of being dropped, so each character still takes one
    // byte.
    out += static_cast<char>(b == 0 ? '?' : b);
  }
  return out;
}

}  // namespace host
