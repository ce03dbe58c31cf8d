/*
 * Converts bytes between character sets by looking each named set up in the table and going
 * through its per-byte maps: DecodeTable into the console code page, EncodeTable out of it.
 * ConversionName folds null and "us-ascii" to the empty name, and ConvertChar decodes then
 * encodes, while the other entry points only decode.
 */
#include "plugin/compose/charset_conversion.h"

#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "us-ascii" means the same as the console's own code: nothing to convert.
const char* ConversionName(const char* name) {
  if (name == nullptr || CompareNoCase(name, "us-ascii") == 0) return "";
  return name;
}

// The entry of a set with usable maps, or null.
const CharsetEntry* MappedEntry(const CharsetTable* table, const char* name) {
  int index = FindCharset(table, name);
  // A negative TableNumber marks an entry without usable maps, which counts as not found.
  if (index < 0 || table->Entries[index].TableNumber < 0) return nullptr;
  return &table->Entries[index];
}

}  // namespace

unsigned char ConvertChar(const CharsetTable* table, unsigned char ch, const char* source,
                          const char* target) {
  source = ConversionName(source);
  target = ConversionName(target);
  // Equal names after folding need no conversion; for example "US-ASCII" to null compares "" with
  // "" and returns ch untouched.
  if (CompareNoCase(source, target) == 0) return ch;
  if (*source != '\0') {
    const CharsetEntry* from = MappedEntry(table, source);
    if (from == nullptr) return ch;
    ch = from->DecodeTable[ch];
  }
  if (*target != '\0') {
    const CharsetEntry* to = MappedEntry(table, target);
    // A target without maps leaves the byte as decoded into the console code page.
    if (to != nullptr) return to->EncodeTable[ch];
  }
  return ch;
}

void ConvertCharInPlace(const CharsetTable* table, char* ch, const char* source) {
  if (source == nullptr) return;
  *ch = static_cast<char>(ConvertChar(table, static_cast<unsigned char>(*ch), source, ""));
}

const unsigned char* ConsoleMapOf(const CharsetTable* table, const char* source) {
  if (source == nullptr) return nullptr;
  source = ConversionName(source);
  if (*source == '\0') return nullptr;
  const CharsetEntry* from = MappedEntry(table, source);
  return from != nullptr ? from->DecodeTable : nullptr;
}

void ConvertText(const CharsetTable* table, char* text, const char* source) {
  if (source == nullptr) return;
  source = ConversionName(source);
  if (*source == '\0') return;
  // The set is looked up once for the whole text.
  const CharsetEntry* from = MappedEntry(table, source);
  if (from == nullptr) return;
  for (; *text != '\0'; ++text) {
    *text = static_cast<char>(from->DecodeTable[static_cast<unsigned char>(*text)]);
    // Without this return the loop would step past the new terminator and keep converting bytes
    // after it.
    if (*text == '\0') return;
  }
}

}  // namespace corvane
