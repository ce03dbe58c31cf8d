/*
 * Tests the charset table: creating it with its built-in entries, looking names up with
 * FindCharset, and binding entries to host character tables with MatchHostTables. A fake host
 * callback serves tables from a global name list and fills each table's decode and encode maps
 * with bytes derived from the table's index, so a test can tell from any map byte which host table
 * an entry took. MatchedAgainst replaces that list, gives user entry 4 a prefix and runs the
 * matching. The last test uses the real settings store and platform tables through
 * LoadPanelCharsets.
 */
#include "plugin/config/charset_table.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/char_tables.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

// A host whose tables are these names; table n maps every byte to n + 1 and back
// to n + 101, so that the maps an entry took show which table it was.
std::vector<std::string> fake_host_tables;

// Answers a table request as the host would: -1 for an index outside the list or a buffer smaller
// than a CharTableSet, otherwise the index itself with the set copied into the buffer. For command
// 2 every decode byte is 3 and every encode byte is 103.
int FakeCharTable(int command, char* buffer, int size) {
  if (command < 0 || command >= static_cast<int>(fake_host_tables.size())) return -1;
  if (size < static_cast<int>(sizeof(CharTableSet))) return -1;
  CharTableSet set{};
  std::memset(set.DecodeTable, command + 1, sizeof(set.DecodeTable));
  std::memset(set.EncodeTable, command + 101, sizeof(set.EncodeTable));
  // Copying at most size - 1 bytes leaves the last byte of the zeroed set in place, so a name
  // longer than the field is cut but still ends in NUL.
  std::strncpy(set.TableName, fake_host_tables[command].c_str(), sizeof(set.TableName) - 1);
  std::memcpy(buffer, &set, sizeof(set));
  return command;
}

std::unique_ptr<CharsetTable> MatchedAgainst(std::vector<std::string> host_tables,
                                             const char* user_prefix) {
  // The list is global because the callback is a plain function pointer with no context; each call
  // replaces the tables of the test before.
  fake_host_tables = std::move(host_tables);
  std::unique_ptr<CharsetTable> table = CreateCharsetTable();
  // Entry 4 is the first user entry and is empty after creation; naming it lets a user set be
  // matched beside the built-in ones.
  CopyText(table->Entries[4].Name, "user-set");
  CopyText(table->Entries[4].TablePrefix, user_prefix);
  MatchHostTables(table.get(), &FakeCharTable);
  return table;
}

TEST(CharsetTableTest, CreatedWithTheBuiltInSetsAndNoUserSets) {
  std::unique_ptr<CharsetTable> table = CreateCharsetTable();
  ASSERT_TRUE(table);
  // Entries 0 to 3 start with table number 0 and entries 4 to 6 start with kNoHostTable; before
  // any matching, both sampled map bytes must be zero.
  const char* names[] = {"", "us-ascii", "koi8-r", "Windows-1251", "", "", ""};
  const char* prefixes[] = {"", "", "KOI-8", "CP-1251", "", "", ""};
  const int numbers[] = {0, 0, 0, 0, kNoHostTable, kNoHostTable, kNoHostTable};
  for (int i = 0; i < kCharsetCount; ++i) {
    const CharsetEntry& e = table->Entries[i];
    EXPECT_STREQ(e.Name, names[i]) << i;
    EXPECT_STREQ(e.TablePrefix, prefixes[i]) << i;
    EXPECT_EQ(e.TableNumber, numbers[i]) << i;
    // OR-ing the two map bytes checks both at once, because the result is zero only if both are.
    EXPECT_EQ(e.DecodeTable[0xE1] | e.EncodeTable[0x80], 0) << i;
  }
}

TEST(CharsetTableTest, FindCharsetComparesWholeNamesWithoutCase) {
  std::unique_ptr<CharsetTable> table = CreateCharsetTable();
  CopyText(table->Entries[5].Name, "ISO-8859-5");
  struct Case {
    const char* name;
    int index;
  } cases[] = {
      {"", 0},  // never one of the empty user entries
      {"US-ASCII", 1},  {"KOI8-R", 2},      {"windows-1251", 3}, {"iso-8859-5", 5},
      {"KOI-8", -1},    {"koi8", -1},       {"koi8-r ", -1},     {"utf-8", -1},
  };
  // Only a whole name matches, in any letter case: a table prefix such as KOI-8, part of a name, a
  // trailing space or an unknown name each give -1.
  for (const Case& c : cases) EXPECT_EQ(FindCharset(table.get(), c.name), c.index) << c.name;
  // A null table gives -1 even for the empty name, which would otherwise find entry 0.
  EXPECT_EQ(FindCharset(nullptr, "koi8-r"), -1);
  EXPECT_EQ(FindCharset(nullptr, ""), -1);
}

TEST(CharsetTableTest, MatchingTakesTheLastHostTableWhoseNameStartsWithThePrefix) {
  // The positions in this list are the table numbers the cases expect: KOI-8R is at 2, ISO-8859-5
  // is at 3 and CP-1251 is at 4.
  auto table = MatchedAgainst({"iso-8859-1 (latin)", "KOI-8U (Ukrainian)", "KOI-8R (Russian)",
                               "ISO-8859-5 (Cyrillic)", "CP-1251 (Windows)", "Koi"},
                              "ISO");
  struct Case {
    int entry, number;
  } cases[] = {
      {2, 2},              // KOI-8U then KOI-8R match "KOI-8"; "Koi" is shorter than it
      {3, 4},              // CP-1251
      {4, 3},              // "ISO" matches lower-case iso-8859-1 too, but ISO-8859-5 comes last
      {5, kNoHostTable},   // empty prefix: every name starts with it, yet none matches
      {6, kNoHostTable},
  };
  for (const Case& c : cases) {
    const CharsetEntry& e = table->Entries[c.entry];
    EXPECT_EQ(e.TableNumber, c.number) << c.entry;
    // An unmatched entry keeps zeroed maps, and a matched one carries the fake's bytes. For
    // example, table 4 gives 5 in the decode map and 105 in the encode map.
    int decode = c.number < 0 ? 0 : c.number + 1;
    int encode = c.number < 0 ? 0 : c.number + 101;
    EXPECT_EQ(e.DecodeTable[0x41], decode) << c.entry;
    EXPECT_EQ(e.EncodeTable[0xFF], encode) << c.entry;
  }
  // Their 0 also differs from the kNoHostTable that the empty user prefixes of entries 5 and 6 end
  // with.
  EXPECT_EQ(table->Entries[0].TableNumber, 0);  // never matched
  EXPECT_EQ(table->Entries[1].TableNumber, 0);
}

TEST(CharsetTableTest, HostWithoutSomeOrAnyTablesLeavesEntriesUnmatched) {
  // KOI-8R is host table 0, so entry 2's expected 0 is a real match. No name starts with CP-1251,
  // which leaves both entry 3 and user entry 4 at kNoHostTable.
  auto table = MatchedAgainst({"KOI-8R (Russian)", "ISO-8859-1"}, "CP-1251");
  EXPECT_EQ(table->Entries[2].TableNumber, 0);
  EXPECT_EQ(table->Entries[3].TableNumber, kNoHostTable);
  EXPECT_EQ(table->Entries[4].TableNumber, kNoHostTable);

  table = MatchedAgainst({}, "ISO");
  for (int i = 2; i < kCharsetCount; ++i) EXPECT_EQ(table->Entries[i].TableNumber, kNoHostTable) << i;
  // Running the match again with a null callback must leave every entry as it was.
  MatchHostTables(table.get(), nullptr);
  for (int i = 2; i < kCharsetCount; ++i) EXPECT_EQ(table->Entries[i].TableNumber, kNoHostTable) << i;
}

// Finds the position of the platform table with this iconv name, or returns -1, so the expected
// numbers follow whatever order the platform lists its tables in.
int HostIndexOf(const char* iconv_name) {
  const auto& tables = platform::HostCharTables();
  for (size_t i = 0; i < tables.size(); ++i) {
    if (tables[i].iconv_name == iconv_name) return static_cast<int>(i);
  }
  return -1;
}

TEST(CharsetTableTest, PanelTableTakesTheUserSetsAndTheRealHostTables) {
  corvane_test::PluginHarness harness;
  // The Charset and Table pairs numbered 1 to 3 fill user entries 4 to 6 in order, with a name and
  // a table prefix each.
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "Charset1", "iso-8859-5");
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "Table1", "iso-8859-5");
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "Charset2", "nineteen-characters");
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "Table2", "MAC");
  // Twenty characters do not fit the buffer the name is read with.
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "Charset3", "twenty--characters--");
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "Table3", "KOI-8U");

  std::unique_ptr<CharsetTable> table = LoadPanelCharsets();
  ASSERT_TRUE(table);
  const CharsetEntry* e = table->Entries;
  // The built-in entries are bound by their fixed prefixes against the real host tables.
  EXPECT_EQ(e[2].TableNumber, HostIndexOf("KOI8-R"));
  EXPECT_EQ(e[3].TableNumber, HostIndexOf("CP1251"));
  EXPECT_STREQ(e[4].Name, "iso-8859-5");
  EXPECT_EQ(e[4].TableNumber, HostIndexOf("ISO-8859-5"));
  EXPECT_STREQ(e[5].Name, "nineteen-characters");
  EXPECT_EQ(e[5].TableNumber, HostIndexOf("MAC-CYRILLIC"));
  // A name too long for its read buffer leaves the entry's name empty, yet the Table3 prefix still
  // binds entry 6 to KOI8-U.
  EXPECT_STREQ(e[6].Name, "");
  EXPECT_EQ(e[6].TableNumber, HostIndexOf("KOI8-U"));
  // Even with entry 6 now unnamed, the empty name still finds entry 0 first.
  EXPECT_EQ(FindCharset(table.get(), ""), 0);
  // koi8-r's А (0xE1) is the console's 0x80, and back.
  EXPECT_EQ(e[2].DecodeTable[0xE1], 0x80);
  EXPECT_EQ(e[2].EncodeTable[0x80], 0xE1);

  // Releasing resets the owning pointer, so a second release of the same pointer has nothing to
  // free.
  ReleaseCharsetTable(&table);
  EXPECT_FALSE(table);
  ReleaseCharsetTable(&table);  // releasing nothing is allowed
}

}  // namespace
}  // namespace corvane
