// The host's character tables: 8-bit sets with byte maps to and from the console
// code page, and detection of the set a text is written in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct CharTable {
  std::string name;        // shown to users; begins like "KOI-8R", "CP-1251", ...
  std::string iconv_name;  // the set's name for iconv
  unsigned char decode[256];  // set byte to console byte
  unsigned char encode[256];  // console byte to set byte
  unsigned char upper[256];   // set byte to its upper-case set byte
  unsigned char lower[256];
};

// Built once, in a fixed order; a table iconv cannot build is left out.
const std::vector<CharTable>& HostCharTables();

// The index in HostCharTables of the set the text is written in, or -1 when the
// detector names no set of the list (plain ASCII, the console set itself, UTF-8,
// or nothing recognisable).
int DetectCharTable(const char* text, size_t length);

}  // namespace platform
