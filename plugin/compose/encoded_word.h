// Encoded words of RFC 2047 in header values ("=?set?encoding?text?="), and the
// decoding of a whole header value into the console code page.
#pragma once

#include <cstddef>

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

// Decodes the header value in place (a terminated text in a buffer of `capacity`
// bytes) into the console code page. Encoded words in "b" or "q" are decoded and
// converted from their own set; a word in any other encoding vanishes. Everything
// outside them, the text between two words included, is converted from
// `message_charset`, whose name ends at its first space, control character, double
// quote or semicolon; a null set leaves those bytes as they are. The result is never
// longer than the value was.
void DecodeHeaderText(const CharsetTable* table, char* value, size_t capacity,
                      const char* message_charset);

}  // namespace corvane
