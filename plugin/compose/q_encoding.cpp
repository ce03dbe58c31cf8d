/*
 * Decodes Q-encoded text into a bounded buffer.
 */
#include "plugin/compose/q_encoding.h"

namespace corvane {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

size_t DecodeQ(const char* text, size_t length, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  size_t used = 0;
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
    char c = text[i];
    // length - i >= 3 keeps both digits inside the given length: "=3D" gives "=", while "=4" at
    // the end stays as typed.
    if (c == '=' && length - i >= 3 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else if (c == '_') {
      c = ' ';
    }
    // Once the buffer is full the rest is still scanned but dropped, keeping one byte for the
    // terminator.
    if (c == '\0' || used + 1 >= capacity) continue;
    out[used++] = c;
  }
  out[used] = '\0';
  return used;
}

}  // namespace corvane
