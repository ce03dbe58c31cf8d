/*
 * Builds and fills the table of character sets: entries 1 to 3 are built in, the user sets from
 * kFirstUserCharset on are read from stored settings, and MatchHostTables links entries from 2 on
 * to the host's conversion tables by name prefix. LoadPanelCharsets runs these steps in that
 * order, and FindCharset looks names up in the finished table.
 */
#include "plugin/config/charset_table.h"

#include <cstring>
#include <new>

#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// The first entry matched against the host's tables: 0 and 1 stand for no conversion.
constexpr int kFirstMatchedEntry = 2;

bool NameStartsWith(const char* name, const char* prefix) {
  size_t length = strlen(prefix);
  // An empty prefix never matches, and the strnlen test keeps a name shorter than the prefix from
  // matching.
  return length > 0 && strnlen(name, length) == length && CompareNoCaseN(name, prefix, length) == 0;
}

}  // namespace

std::unique_ptr<CharsetTable> CreateCharsetTable() {
  // With nothrow a failed allocation returns null, which LoadPanelCharsets passes on.
  std::unique_ptr<CharsetTable> table(new (std::nothrow) CharsetTable());
  if (!table) return table;
  CharsetEntry* e = table->Entries;
  CopyText(e[1].Name, "us-ascii");
  CopyText(e[2].Name, "koi8-r");
  CopyText(e[2].TablePrefix, "KOI-8");
  CopyText(e[3].Name, "Windows-1251");
  CopyText(e[3].TablePrefix, "CP-1251");
  // Only the user entries start without a host table; entries 2 and 3 get theirs from
  // MatchHostTables.
  for (int i = kFirstUserCharset; i < kCharsetCount; ++i) e[i].TableNumber = kNoHostTable;
  return table;
}

void LoadUserCharsets(CharsetTable* table) {
  if (table == nullptr) return;
  static const char* const kNames[] = {"Charset1", "Charset2", "Charset3"};
  static const char* const kPrefixes[] = {"Table1", "Table2", "Table3"};
  for (int k = 0; k < kCharsetCount - kFirstUserCharset; ++k) {
    CharsetEntry& entry = table->Entries[kFirstUserCharset + k];
    // The name is read into a buffer of kUserCharsetReadSize and then copied into the entry, while
    // the prefix is read straight into the entry.
    char name[kUserCharsetReadSize];
    ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", kNames[k], name, "", sizeof(name));
    CopyText(entry.Name, name);
    ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", kPrefixes[k], entry.TablePrefix, "",
               kUserTableReadSize);
  }
}

void MatchHostTables(CharsetTable* table, FARAPICHARTABLE host_char_table) {
  if (table == nullptr) return;
  for (int i = kFirstMatchedEntry; i < kCharsetCount; ++i) {
    CharsetEntry& entry = table->Entries[i];
    entry.TableNumber = kNoHostTable;
    if (host_char_table == nullptr) continue;
    // The scan does not stop at a match, so when several host tables start with the prefix the
    // last one wins. Example: prefix CP-1251 matches any table name beginning cp-1251 in any case.
    for (int n = 0;; ++n) {
      CharTableSet set{};
      if (host_char_table(n, reinterpret_cast<char*>(&set), sizeof(set)) == -1) break;
      set.TableName[sizeof(set.TableName) - 1] = '\0';  // the host's text is not trusted to end
      if (!NameStartsWith(set.TableName, entry.TablePrefix)) continue;
      entry.TableNumber = n;
      std::memcpy(entry.DecodeTable, set.DecodeTable, sizeof(entry.DecodeTable));
      std::memcpy(entry.EncodeTable, set.EncodeTable, sizeof(entry.EncodeTable));
    }
  }
}

void MatchHostTables(CharsetTable* table) { MatchHostTables(table, Startup.CharTable); }

std::unique_ptr<CharsetTable> LoadPanelCharsets() {
  std::unique_ptr<CharsetTable> table = CreateCharsetTable();
  if (table) {
    LoadUserCharsets(table.get());
    MatchHostTables(table.get());
  }
  return table;
}

int FindCharset(const CharsetTable* table, const char* name) {
  if (table == nullptr) return -1;
  if (name == nullptr) name = "";
  // Case is ignored, a null name is looked up as the empty name, and with duplicate names the
  // lowest index is returned.
  for (int i = 0; i < kCharsetCount; ++i) {
    if (CompareNoCase(table->Entries[i].Name, name) == 0) return i;
  }
  return -1;
}

void ReleaseCharsetTable(std::unique_ptr<CharsetTable>* owner) {
  if (owner != nullptr) owner->reset();
}

}  // namespace corvane
