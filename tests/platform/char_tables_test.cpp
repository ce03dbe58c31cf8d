/*
 * Checks the host's list of byte character sets: the fixed order of the sets, the decode and
 * encode maps between each set and the console set, the case maps inside a set, and
 * DetectCharTable, which returns the index of the table a text appears to be written in, or -1.
 * FromUtf8 makes samples in a given set through iconv, so the samples do not come from the code
 * under test. IndexOf finds a table by its iconv name, so the tests refer to tables by set rather
 * than by position.
 */
#include "platform/char_tables.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The test's own conversion, to write samples in a given set.
std::string FromUtf8(const std::string& text, const char* set) {
  // A descriptor equal to -1 means iconv does not know one of the two sets. The empty result this
  // returns is what the detection test rejects with ASSERT_FALSE.
  iconv_t cd = iconv_open(set, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // The input is copied because iconv takes non-const char** and moves the pointers forward. For
  // the single-byte target sets used here, four output bytes per input byte is more room than
  // needed.
  std::string in = text, out(text.size() * 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  size_t in_left = in.size(), out_left = out.size();
  // iconv returns (size_t)-1 on any failure, for example a character the target set lacks. In that
  // case the whole sample is dropped.
  size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return {};
  // out_left is the room iconv did not use. For example, 10 input bytes give a 40-byte buffer; if
  // 6 bytes are written, out_left is 34 and the string is cut to 6.
  out.resize(out.size() - out_left);
  return out;
}

// A linear search over the host tables that compares iconv names exactly and returns -1 when no
// table matches.
int IndexOf(const char* iconv_name) {
  const auto& tables = HostCharTables();
  for (size_t i = 0; i < tables.size(); ++i) {
    if (tables[i].iconv_name == iconv_name) return static_cast<int>(i);
  }
  return -1;
}

// A Russian text kept as UTF-8. Converted to KOI8-R or CP1251 it is a detection sample; left as it
// is, it stands for UTF-8 text that no table should claim.
const std::string kRussian =
    "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация "
    "южных губерний даст мощный толчок подъёму сельского хозяйства. В чащах юга жил бы "
    "цитрус? Да, но фальшивый экземпляр! Письмо пришло вчера вечером, и мы ответим на "
    "него завтра утром, когда все соберутся в конторе.";

// The order is part of the contract because DetectCharTable and the plugin deal in indexes, so
// reordering the list would change what those indexes mean.
TEST(CharTablesTest, TheSetsComeInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const CharTable& table : HostCharTables()) names.push_back(table.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "KOI-8U (Ukrainian)", "KOI-8R (Russian)", "CP-1251 (Windows Cyrillic)",
                       "ISO-8859-5 (Cyrillic)", "ISO-8859-1 (Latin 1)", "ISO-8859-2 (Latin 2)",
                       "ISO-8859-15 (Latin 9)", "CP-1250 (Windows Central European)",
                       "CP-1252 (Windows Western)", "MAC-CYRILLIC (Macintosh Cyrillic)"}));
}

// The plugin takes the last table whose name starts with its prefix.
TEST(CharTablesTest, TheLastTableOfPrefixKoi8IsKoi8r) {
  int last = -1;
  const auto& tables = HostCharTables();
  for (size_t i = 0; i < tables.size(); ++i) {
    // rfind(prefix, 0) == 0 is a starts-with test. Each match overwrites last, so the last match
    // wins: KOI-8U is at index 0 and KOI-8R at index 1, so last ends at 1.
    if (tables[i].name.rfind("KOI-8", 0) == 0) last = static_cast<int>(i);
  }
  ASSERT_GE(last, 0);
  EXPECT_EQ(tables[last].iconv_name, "KOI8-R");
}

TEST(CharTablesTest, DecodeAndEncodeGoThroughTheConsoleSet) {
  // decode maps a byte of the set to a console byte, and encode maps it back. Checking both for
  // each case shows the two maps are inverses for these letters.
  const CharTable& koi8r = HostCharTables()[IndexOf("KOI8-R")];
  const CharTable& cp1251 = HostCharTables()[IndexOf("CP1251")];
  struct Case {
    const CharTable& table;
    unsigned char set_byte, console_byte;
  } cases[] = {
      {koi8r, 0xE1, 0x80},   // А
      {koi8r, 0xA3, 0xF1},   // ё
      {cp1251, 0xC0, 0x80},  // А
      {cp1251, 0xFF, 0xEF},  // я
      {cp1251, 'Q', 'Q'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.decode[c.set_byte], c.console_byte) << c.table.name;
    EXPECT_EQ(c.table.encode[c.console_byte], c.set_byte) << c.table.name;
  }
  // NUL maps to itself in both directions.
  EXPECT_EQ(koi8r.decode[0], 0);
  EXPECT_EQ(koi8r.encode[0], 0);
  // Neither direction fails on a character the other side lacks; both put '?' in its place.
  EXPECT_EQ(koi8r.decode[0xBF], '?');   // © is no console character
  EXPECT_EQ(cp1251.encode[0xB0], '?');  // ░ is no CP1251 character
}

// upper and lower are indexed by a byte of the set and give a byte of the same set. Bytes without
// case map to themselves.
TEST(CharTablesTest, CaseChangesStayInsideTheSet) {
  const CharTable& koi8r = HostCharTables()[IndexOf("KOI8-R")];
  const CharTable& latin1 = HostCharTables()[IndexOf("ISO-8859-1")];
  const CharTable& cp1252 = HostCharTables()[IndexOf("CP1252")];
  EXPECT_EQ(koi8r.upper[0xC1], 0xE1);  // а to А
  EXPECT_EQ(koi8r.lower[0xE1], 0xC1);
  EXPECT_EQ(koi8r.upper[0xA3], 0xB3);  // ё to Ё
  EXPECT_EQ(koi8r.upper['q'], 'Q');
  EXPECT_EQ(koi8r.upper['1'], '1');
  EXPECT_EQ(koi8r.upper[0x80], 0x80);  // box drawing has no case
  EXPECT_EQ(latin1.upper[0xE9], 0xC9);  // é
  EXPECT_EQ(latin1.upper[0xFF], 0xFF);  // ÿ: its capital is not in the set
  EXPECT_EQ(cp1252.upper[0xFF], 0x9F);  // but it is in CP1252
  EXPECT_EQ(latin1.upper[0xDF], 0xDF);  // ß
}

// The same text in two Cyrillic sets holds the same letters at different bytes, and detection has
// to name the right set for each.
TEST(CharTablesTest, DetectionNamesTheTableOfTheText) {
  for (const char* set : {"KOI8-R", "CP1251"}) {
    const std::string sample = FromUtf8(kRussian, set);
    ASSERT_FALSE(sample.empty());
    EXPECT_EQ(DetectCharTable(sample.data(), sample.size()), IndexOf(set)) << set;
  }
}

// Plain ASCII, UTF-8, the console set itself (which is not one of the tables) and empty input all
// give -1, as does a null pointer with length zero.
TEST(CharTablesTest, TextsOfNoTableGiveMinusOne) {
  const std::string ascii = "Plain ASCII text of an ordinary letter.\r\n";
  const std::string console = FromUtf8(kRussian, "CP866");
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {{"ASCII", ascii}, {"UTF-8", kRussian}, {"the console set", console}, {"nothing", ""}};
  for (const Case& c : cases) EXPECT_EQ(DetectCharTable(c.text.data(), c.text.size()), -1) << c.what;
  EXPECT_EQ(DetectCharTable(nullptr, 0), -1);
}

}  // namespace
}  // namespace platform
