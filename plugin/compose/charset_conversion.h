// Conversion of bytes between named character sets through a CharsetTable. The
// empty name stands for the console code page and "us-ascii" (any case) for no
// conversion at all. A name the table lacks, or one whose entry found no host table,
// leaves the bytes as they are. A null table knows no names.
#pragma once

#include "plugin/config/charset_table.h"

namespace corvane {

// The byte `ch` of set `source` as a byte of set `target`: decoded into the console
// code page through the source's map, then encoded through the target's. When the
// source cannot be decoded the byte comes back unchanged, without the target's map.
unsigned char ConvertChar(const CharsetTable* table, unsigned char ch, const char* source,
                          const char* target);

// Converts one byte in place from `source` to the console code page; nothing when no
// source set is given.
void ConvertCharInPlace(const CharsetTable* table, char* ch, const char* source);

// The map of `source` into the console code page, for converting many bytes with one
// look-up of the set: byte c becomes map[c], as ConvertCharInPlace converts it. Null
// when the bytes stay as they are (no set given, the console's own, "us-ascii", or a
// set without a usable map).
const unsigned char* ConsoleMapOf(const CharsetTable* table, const char* source);

// Converts a terminated text in place from `source` to the console code page; nothing
// when no source set is given. A byte that converts to 0 ends the text there.
void ConvertText(const CharsetTable* table, char* text, const char* source);

}  // namespace corvane
