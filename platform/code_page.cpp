/*
 * Holds the process-wide console code page and converts text between it, UTF-8 and the ANSI page.
 * With a UTF-8 console the conversions only validate. Otherwise they go through the 8-bit console
 * set, whose UTF-8 forms and reverse map EightBit builds on first use, or through the ANSI map
 * AnsiToConsole builds on its first 8-bit call.
 */
#include "platform/code_page.h"

#include <atomic>
#include <string>

#include "platform/byte_characters.h"
#include "platform/text_conversion.h"

namespace platform {
namespace {

// Atomic so that one thread may set the page while others read it; the page starts as UTF-8.
std::atomic<int> console_code_page{kUtf8CodePage};

// CP866 both ways; built once, on first use.
struct EightBitSet {
  // The UTF-8 forms are encoded in advance, so EightBitToUtf8 only appends.
  std::string utf8[256];  // byte to its UTF-8 form ("?" where the set has no character)
  std::unordered_map<char32_t, unsigned char> bytes;
};

const EightBitSet& EightBit() {
  static const EightBitSet set = [] {
    EightBitSet built;
    SetCharacters characters;
    if (!ReadSetCharacters(kEightBitConsoleSet, &characters)) {
      // Without iconv's tables only ASCII is known for sure.
      for (int b = 0; b < 256; ++b) characters[b] = b < 0x80 ? static_cast<char32_t>(b) : kNoCharacter;
    }
    for (int b = 0; b < 256; ++b) {
      if (characters[b] == kNoCharacter) built.utf8[b].push_back('?');
      else AppendUtf8(characters[b], &built.utf8[b]);
    }
    // The reverse map serves Utf8ToConsole; bytes without a character are not in it.
    built.bytes = ReverseSetCharacters(characters);
    return built;
  }();
  return set;
}

}  // namespace

void SetConsoleCodePage(int number) {
  // Any number other than the CP866 page selects UTF-8.
  console_code_page = number == kCp866CodePage ? kCp866CodePage : kUtf8CodePage;
}

int ConsoleCodePage() { return console_code_page; }

bool ConsoleIsUtf8() { return console_code_page != kCp866CodePage; }

const char* ConsoleSetName() { return ConsoleIsUtf8() ? "UTF-8" : kEightBitConsoleSet; }

bool BuildByteMap(const char* from, const char* to, unsigned char map[256]) {
  SetCharacters from_characters, to_characters;
  if (!ReadSetCharacters(from, &from_characters) || !ReadSetCharacters(to, &to_characters)) {
    return false;
  }
  MapBytes(from_characters, to_characters, map);
  return true;
}

std::string ConsoleToUtf8(std::string_view console) {
  if (ConsoleIsUtf8()) return ValidUtf8(console);
  return EightBitToUtf8(console);
}

std::string EightBitToUtf8(std::string_view console) {
  const EightBitSet& set = EightBit();
  std::string out;
  // This is a first guess; output that is longer just grows.
  out.reserve(console.size() * 2);
  for (char c : console) out += set.utf8[static_cast<unsigned char>(c)];
  return out;
}

std::string Utf8ToConsole(std::string_view utf8) {
  if (ConsoleIsUtf8()) return ValidUtf8(utf8);
  const EightBitSet& set = EightBit();
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    size_t length;
    // An invalid sequence yields kNoCharacter, which is never in the map, so it becomes one '?'
    // and its checked length is skipped.
    char32_t c = ReadUtf8(utf8, &length);
    auto found = set.bytes.find(c);
    out.push_back(found == set.bytes.end() ? '?' : static_cast<char>(found->second));
    utf8.remove_prefix(length);
  }
  return out;
}

std::string AnsiToConsole(std::string_view ansi) {
  if (ConsoleIsUtf8()) {
    // Texts the plugin stored on the UTF-8 page are UTF-8 already.
    if (IsValidUtf8(ansi)) return std::string(ansi);
    // Text that is not valid UTF-8 is converted as text in the ANSI page.
    std::string out;
    ConvertToConsole(ansi, kAnsiCodePage, &out);
    return out;
  }
  struct AnsiMap {
    unsigned char map[256];
  };
  // Built once. If iconv lacks either set, ASCII passes through and every higher byte becomes '?'.
  static const AnsiMap ansi_map = [] {
    AnsiMap built;
    if (!BuildByteMap(kAnsiCodePage, kEightBitConsoleSet, built.map)) {
      for (int b = 0; b < 256; ++b) built.map[b] = b < 0x80 ? static_cast<unsigned char>(b) : '?';
    }
    return built;
  }();
  std::string out(ansi);
  // The map is byte for byte, so the output is as long as the input.
  for (char& c : out) c = static_cast<char>(ansi_map.map[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace platform
