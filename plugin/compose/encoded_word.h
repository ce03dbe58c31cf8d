// Encoded words of RFC 2047 in header values ("=?set?encoding?text?="), and the
// decoding of a whole header value into the console code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plugin/config/charset_table.h"

namespace corvane {

// Splits the first encoded word of `text` into its set name, encoding name and
// encoded text (each emptied first and cut to its capacity). Gives where scanning goes
// on: after the closing "?=" (or at the end of the text when it has none); `text`
// itself when it holds no "=?"; for a word that breaks off before its second "?",
// the first "?=" after the "=?", or the end of the text.
const char* SplitEncodedWord(const char* text, char* charset, size_t charset_capacity,
                             char* encoding, size_t encoding_capacity, char* encoded,
                             size_t encoded_capacity);

// Appends bytes of `charset` to *out in the console code page. On the 8-bit page a
// set with a character table (built-in or the user's own) goes through its table; any
// other set goes through iconv. With no set (null, empty or "us-ascii") the bytes stay
// as they are on the 8-bit page; on the UTF-8 page they are kept when they read as
// UTF-8, else converted from the set the detector finds. What cannot be converted (an
// unknown set, an invalid sequence) becomes a replacement character; this never fails.
void AppendInConsole(const CharsetTable* table, std::string_view bytes, const char* charset, std::string* out);

// Decodes the header value in place (a terminated text in a buffer of `capacity`
// bytes) into the console code page. Encoded words in "b" or "q" are decoded and
// converted from their own set (adjacent words in one set are joined first, and the
// blanks between two words dropped); a word in any other encoding vanishes.
// Everything outside them is converted from `message_charset`, whose name ends at its
// first space, control character, double quote or semicolon; on the UTF-8 page raw
// text that reads as UTF-8 stays as it is. The result is cut to the capacity between
// two characters.
void DecodeHeaderText(const CharsetTable* table, char* value, size_t capacity,
                      const char* message_charset);

}  // namespace corvane
