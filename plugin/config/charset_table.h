// The character sets the plugin knows by name, with byte maps borrowed from the
// host's character tables. Text inside the plugin is in the console code page; a
// set's DecodeTable maps its bytes into that code page and EncodeTable back.
#pragma once

#include <memory>

#include "api/plugin_api.h"

namespace corvane {

inline constexpr int kCharsetCount = 7;
// TableNumber of an entry for which no host table was found: its maps are unusable.
inline constexpr int kNoHostTable = -2;
// Entries 4 to 6 are the user's own sets (settings Charset1..3 and Table1..3).
inline constexpr int kFirstUserCharset = 4;
// Capacities the user's names and prefixes are read with.
inline constexpr size_t kUserCharsetReadSize = 20;
inline constexpr size_t kUserTableReadSize = 100;

struct CharsetEntry {
  char Name[21];          // as mail names the set; compared without regard to case
  char TablePrefix[100];  // start of the host table's name that supplies the maps
  unsigned char DecodeTable[256];  // set byte to console byte
  unsigned char EncodeTable[256];  // console byte to set byte
  int TableNumber;                 // host table number, kNoHostTable when none matched
};

// 0: the empty name (the console's own code), 1: "us-ascii" (no conversion),
// 2: "koi8-r", 3: "Windows-1251", 4..6: the user's sets.
struct CharsetTable {
  CharsetEntry Entries[kCharsetCount];
};

// A table preset with the built-in names and prefixes; TableNumber 0 in entries 0 to 3
// and kNoHostTable in 4 to 6. Null when memory runs out.
std::unique_ptr<CharsetTable> CreateCharsetTable();

// Reads Charset1..3 into the Names and Table1..3 into the TablePrefixes of entries 4
// to 6 from the plugin's Common settings (empty by default).
void LoadUserCharsets(CharsetTable* table);

// For entries 2 to 6: asks the host for its tables 0, 1, 2, ... until it answers -1
// and takes the maps of every table whose name starts with the entry's prefix
// (without regard to case), so the last match wins. An empty prefix never matches;
// an entry without a match keeps kNoHostTable. A null service counts as a host
// without tables.
void MatchHostTables(CharsetTable* table, FARAPICHARTABLE host_char_table);
// The same through the host's CharTable service of the startup record.
void MatchHostTables(CharsetTable* table);

// What a panel owns for its lifetime: a created table with the user's sets, matched
// against the host's tables. Null when memory runs out.
std::unique_ptr<CharsetTable> LoadPanelCharsets();

// Index of the first entry whose Name equals `name` without regard to case, or -1
// (always -1 for a null table). The empty name gives entry 0.
int FindCharset(const CharsetTable* table, const char* name);

// Frees the table and clears the owner's reference; an empty owner is allowed.
void ReleaseCharsetTable(std::unique_ptr<CharsetTable>* owner);

}  // namespace corvane
