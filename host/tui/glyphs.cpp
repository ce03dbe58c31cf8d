#include "host/tui/glyphs.h"

#include <array>
#include <unordered_map>

#include "platform/code_page.h"

namespace host {

namespace {

struct Tables {
  std::array<char32_t, 256> glyph{};
  std::unordered_map<char32_t, unsigned char> byte;
};

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      std::u32string decoded = DecodeUtf8(platform::ConsoleToUtf8(std::string_view(&c, 1)));
      char32_t glyph = decoded.size() == 1 ? decoded[0] : U'?';
      if (b < 0x20 || b == 0x7F) glyph = U'\u00B7';
      t.glyph[b] = glyph;
      if (b >= 0x20 && b != 0x7F && glyph != U'?') t.byte.emplace(glyph, static_cast<unsigned char>(b));
    }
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
  return it == map.end() ? 0 : it->second;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t glyph = extra == 0 ? c : c & (0x3F >> extra);
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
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

std::u32string ConsoleGlyphs(std::string_view console) {
  std::u32string out;
  out.reserve(console.size());
  for (char c : console) out.push_back(ConsoleGlyph(static_cast<unsigned char>(c)));
  return out;
}

std::string ToConsole(std::u32string_view glyphs) {
  std::string out;
  for (char32_t g : glyphs) {
    unsigned char b = ConsoleByte(g);
    out += static_cast<char>(b == 0 ? '?' : b);
  }
  return out;
}

}  // namespace host
