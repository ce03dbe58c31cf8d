// Base64 of RFC 2045 with "=" padding and no line breaks.
#pragma once

#include <cstddef>

namespace corvane {

// The capacity EncodeBase64 needs for `count` bytes, terminator included.
inline constexpr size_t Base64EncodedSize(size_t count) { return (count + 2) / 3 * 4 + 1; }

// Replaces the text in `out` by the encoding of `count` bytes: 4 x ceil(count / 3)
// characters. Output beyond `capacity` is cut; the text always ends inside it.
void EncodeBase64(const unsigned char* bytes, size_t count, char* out, size_t capacity);

// Replaces the text in `out` by the decoded bytes of `length` characters, four at a
// time. A character outside the alphabet counts as 0 without stopping the decoding;
// a final group of fewer than four characters gives the complete bytes it holds. A
// decoded zero byte is not stored, as the text is a terminated string. Gives the length.
size_t DecodeBase64(const char* text, size_t length, char* out, size_t capacity);

}  // namespace corvane
