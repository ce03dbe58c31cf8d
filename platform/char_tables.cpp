/*
 * Builds, once, a table for each known 8-bit set that iconv can read. Each table holds byte maps
 * to and from the console set and upper- and lower-case maps within the set. It also turns a
 * charset name from uchardet into an index in that list. Sets iconv cannot build are skipped, so
 * the indices are good only against the vector HostCharTables returns, and DetectCharTable
 * searches it by iconv name.
 */
#include "platform/char_tables.h"

#include <locale.h>
#include <strings.h>
#include <uchardet/uchardet.h>
#include <wctype.h>

#include <memory>

#include "platform/byte_characters.h"
#include "platform/code_page.h"

namespace platform {
namespace {

// In kDetectorNames the first field is a detector spelling, not a display name.
struct KnownSet {
  const char* name;
  const char* iconv_name;
};

// The order is part of the contract: tables are chosen by name prefix and the last
// match wins, so KOI-8U must come before KOI-8R for "KOI-8" to find koi8-r.
constexpr KnownSet kKnownSets[] = {
    {"KOI-8U (Ukrainian)", "KOI8-U"},
    {"KOI-8R (Russian)", "KOI8-R"},
    {"CP-1251 (Windows Cyrillic)", "CP1251"},
    {"ISO-8859-5 (Cyrillic)", "ISO-8859-5"},
    {"ISO-8859-1 (Latin 1)", "ISO-8859-1"},
    {"ISO-8859-2 (Latin 2)", "ISO-8859-2"},
    {"ISO-8859-15 (Latin 9)", "ISO-8859-15"},
    {"CP-1250 (Windows Central European)", "CP1250"},
    {"CP-1252 (Windows Western)", "CP1252"},
    {"MAC-CYRILLIC (Macintosh Cyrillic)", "MAC-CYRILLIC"},
};

// Names the detector may give, with the iconv name of our table for them.
constexpr KnownSet kDetectorNames[] = {
    {"KOI8-U", "KOI8-U"},
    {"KOI8-R", "KOI8-R"},
    {"WINDOWS-1251", "CP1251"},
    {"CP1251", "CP1251"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-1", "ISO-8859-1"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"WINDOWS-1250", "CP1250"},
    {"CP1250", "CP1250"},
    {"WINDOWS-1252", "CP1252"},
    {"CP1252", "CP1252"},
    {"MAC-CYRILLIC", "MAC-CYRILLIC"},
    {"X-MAC-CYRILLIC", "MAC-CYRILLIC"},
    {"MACCYRILLIC", "MAC-CYRILLIC"},
};

// Case mapping needs Unicode rules, which the "C" locale lacks.
locale_t UnicodeLocale() {
  // Candidates are tried in order once and the result is cached; null makes ChangeCase fall back
  // to ASCII.
  static const locale_t locale = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      locale_t found = newlocale(LC_CTYPE_MASK, name, nullptr);
      if (found != nullptr) return found;
    }
    return static_cast<locale_t>(nullptr);
  }();
  return locale;
}

char32_t ChangeCase(char32_t c, bool upper) {
  // kNoCharacter passes through, and since no byte maps to it, a byte without a character keeps
  // itself.
  if (c == kNoCharacter) return c;
  locale_t locale = UnicodeLocale();
  if (locale == nullptr) {
    // For example 'a' (0x61) minus 32 is 'A' (0x41).
    if (upper && c >= 'a' && c <= 'z') return c - 32;
    if (!upper && c >= 'A' && c <= 'Z') return c + 32;
    return c;
  }
  wint_t wc = static_cast<wint_t>(c);
  return static_cast<char32_t>(upper ? towupper_l(wc, locale) : towlower_l(wc, locale));
}

bool BuildTable(const KnownSet& set, const SetCharacters& console, CharTable* table) {
  SetCharacters characters;
  if (!ReadSetCharacters(set.iconv_name, &characters)) return false;
  // decode takes set bytes to console bytes and encode goes back; each gives '?' where the other
  // side lacks the character.
  MapBytes(characters, console, table->decode);
  MapBytes(console, characters, table->encode);
  table->name = set.name;
  table->iconv_name = set.iconv_name;
  // Case is changed on the Unicode character and then looked up in this same set.
  const auto bytes = ReverseSetCharacters(characters);
  for (int b = 0; b < 256; ++b) {
    table->upper[b] = table->lower[b] = static_cast<unsigned char>(b);
    // A byte whose other case the set lacks keeps its own.
    auto upper = bytes.find(ChangeCase(characters[b], true));
    if (upper != bytes.end()) table->upper[b] = upper->second;
    auto lower = bytes.find(ChangeCase(characters[b], false));
    if (lower != bytes.end()) table->lower[b] = lower->second;
  }
  return true;
}

}  // namespace

const std::vector<CharTable>& HostCharTables() {
  static const std::vector<CharTable> tables = [] {
    std::vector<CharTable> built;
    SetCharacters console;
    // Without the console set no table can be mapped, the list is empty, and DetectCharTable
    // always returns -1.
    if (!ReadSetCharacters(kEightBitConsoleSet, &console)) return built;
    for (const KnownSet& set : kKnownSets) {
      CharTable table;
      if (BuildTable(set, console, &table)) built.push_back(std::move(table));
    }
    return built;
  }();
  return tables;
}

int DetectCharTable(const char* text, size_t length) {
  if (text == nullptr || length == 0) return -1;
  // The deleter frees the detector on each of the early returns.
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                      uchardet_delete);
  if (!detector) return -1;
  if (uchardet_handle_data(detector.get(), text, length) != 0) return -1;
  uchardet_data_end(detector.get());
  const char* detected = uchardet_get_charset(detector.get());
  if (detected == nullptr) return -1;
  const char* iconv_name = nullptr;
  for (const KnownSet& alias : kDetectorNames) {
    // The comparison ignores case, and several spellings lead to one table, e.g. both WINDOWS-1251
    // and CP1251 lead to CP1251.
    if (strcasecmp(detected, alias.name) == 0) iconv_name = alias.iconv_name;
  }
  if (iconv_name == nullptr) return -1;
  const std::vector<CharTable>& tables = HostCharTables();
  for (size_t i = 0; i < tables.size(); ++i) {
    // The std::string comparison is by content. A set iconv could not build has no table, so it
    // yields -1.
    if (tables[i].iconv_name == iconv_name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace platform
