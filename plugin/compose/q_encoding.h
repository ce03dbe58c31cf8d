// The "Q" encoding of RFC 2047 encoded words, decoding only.
#pragma once

#include <cstddef>

namespace corvane {

// Replaces the text in `out` by the decoding of `length` characters: "=" with two
// hexadecimal digits (either case) gives that byte, "_" a space, anything else
// itself; a "=" without two digits after it is copied as it is. A decoded zero byte
// is not stored. The output is cut to fit `capacity`. Gives the length.
size_t DecodeQ(const char* text, size_t length, char* out, size_t capacity);

}  // namespace corvane
