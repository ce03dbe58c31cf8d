/*
 * Converts mailbox names between console text and modified UTF-7. Encoding turns the console text
 * into UTF-8 and reads it character by character, with bad bytes becoming U+FFFD. Printable ASCII
 * is copied through, with "&" written "&-", and every other character is gathered as UTF-16 units
 * that AppendShifted writes out as one "&...-" run. Decoding passes plain names through unchanged.
 * Otherwise it rebuilds UTF-8 from each shifted run, refuses any form the encoder would never
 * write, and converts the result to the console page.
 */
#include "plugin/net/modified_utf7.h"

#include <cstdint>
#include <vector>

#include "platform/byte_characters.h"
#include "platform/code_page.h"

namespace corvane {
namespace {

// Base64 order with "," in place of "/"; AlphabetValue is its inverse.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

int AlphabetValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == ',') return 63;
  return -1;
}

bool IsPrintableAscii(char32_t c) { return c >= 0x20 && c <= 0x7E; }

// Reads one character of valid UTF-8; 0xFFFFFFFF for a bad sequence (one byte used).
char32_t NextCharacter(std::string_view text, size_t* at) {
  const unsigned char lead = static_cast<unsigned char>(text[*at]);
  // The lead byte gives the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three, 11110xxx
  // four; a continuation byte or 0xF8 and above gives 0.
  size_t count = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (count == 0 || *at + count > text.size()) {
    ++*at;
    return 0xFFFFFFFF;
  }
  // Keeps the payload bits of the lead, e.g. 0x7F >> 3 = 0x0F for a three-byte lead.
  char32_t c = count == 1 ? lead : lead & (0x7F >> count);
  for (size_t i = 1; i < count; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return 0xFFFFFFFF;
    }
    c = c << 6 | (next & 0x3F);
  }
  *at += count;
  return c;
}

// Feeds 16 bits per unit and takes out 6 at a time; only the low `count` bits of `bits` are still
// pending. U+00E9 gives "A", "O", then 4 bits padded to "k": "&AOk-".
void AppendShifted(const std::vector<uint16_t>& units, std::string* out) {
  out->push_back('&');
  uint32_t bits = 0;
  int count = 0;
  for (uint16_t unit : units) {
    bits = bits << 16 | unit;
    count += 16;
    while (count >= 6) {
      count -= 6;
      out->push_back(kAlphabet[(bits >> count) & 0x3F]);
    }
  }
  // Zero padding to a whole digit, which DecodeMailboxName requires.
  if (count > 0) out->push_back(kAlphabet[(bits << (6 - count)) & 0x3F]);
  out->push_back('-');
}

}  // namespace

std::string EncodeMailboxName(std::string_view console) {
  const std::string utf8 = platform::ConsoleToUtf8(console);
  std::string out;
  std::vector<uint16_t> units;
  for (size_t at = 0; at < utf8.size();) {
    char32_t c = NextCharacter(utf8, &at);
    if (c == 0xFFFFFFFF) c = 0xFFFD;
    if (IsPrintableAscii(c)) {
      // A pending run is closed before any ASCII character, so each run ends with its own "-".
      if (!units.empty()) {
        AppendShifted(units, &out);
        units.clear();
      }
      out += c == '&' ? "&-" : std::string(1, static_cast<char>(c));
      continue;
    }
    // Characters beyond U+FFFF become a surrogate pair: U+1F600 gives 0xD83D then 0xDE00.
    if (c >= 0x10000) {
      units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c));
    }
  }
  if (!units.empty()) AppendShifted(units, &out);
  return out;
}

bool DecodeMailboxName(std::string_view wire, std::string* console) {
  // Most names are printable ASCII without "&": the same text on every console page.
  bool plain = true;
  for (char c : wire) plain = plain && c != '&' && IsPrintableAscii(static_cast<unsigned char>(c));
  if (plain) {
    console->assign(wire);
    return true;
  }
  std::string utf8;
  utf8.reserve(wire.size());
  for (size_t at = 0; at < wire.size();) {
    const char c = wire[at];
    // A byte outside 0x20 to 0x7E anywhere, including any byte above 0x7E, rejects the whole name.
    if (!IsPrintableAscii(static_cast<unsigned char>(c))) return false;
    if (c != '&') {
      utf8.push_back(c);
      ++at;
      continue;
    }
    // A run ends at the first "-"; "&" directly followed by "-" stands for "&".
    const size_t end = wire.find('-', at + 1);
    if (end == std::string_view::npos) return false;
    if (end == at + 1) {
      utf8.push_back('&');
      at = end + 1;
      continue;
    }
    uint32_t bits = 0;
    int count = 0;
    char32_t high = 0;  // a high surrogate waiting for its low half
    for (size_t i = at + 1; i < end; ++i) {
      const int value = AlphabetValue(wire[i]);
      if (value < 0) return false;
      bits = bits << 6 | static_cast<uint32_t>(value);
      count += 6;
      // A unit is complete after each 16 bits; the leftover low bits stay in `bits` for the next
      // one.
      if (count < 16) continue;
      count -= 16;
      const char32_t unit = (bits >> count) & 0xFFFF;
      // A high surrogate must be followed at once by a low one, and a lone low surrogate is
      // refused.
      if (high != 0) {
        if (unit < 0xDC00 || unit > 0xDFFF) return false;
        platform::AppendUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), &utf8);
        high = 0;
      } else if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return false;
      } else {
        // Printable ASCII must stand for itself, never shifted.
        if (IsPrintableAscii(unit)) return false;
        platform::AppendUtf8(unit, &utf8);
      }
    }
    // What is left over is padding: fewer than 6 bits, all zero.
    if (high != 0 || count >= 6 || (bits & ((1u << count) - 1)) != 0) return false;
    at = end + 1;
  }
  *console = platform::Utf8ToConsole(utf8);
  return true;
}

std::string MailboxNameForDisplay(std::string_view wire) {
  std::string console;
  if (DecodeMailboxName(wire, &console)) return console;
  return std::string(wire);
}

}  // namespace corvane
