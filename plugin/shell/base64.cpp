#include "plugin/shell/base64.h"

namespace corvane {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;  // "=" and anything else
}

// Appends one byte to a terminated text; zero bytes and bytes past the capacity are dropped.
void Put(char* out, size_t capacity, size_t* used, char c) {
  if (c == '\0' || *used + 1 >= capacity) return;
  out[(*used)++] = c;
  out[*used] = '\0';
}

}  // namespace

void EncodeBase64(const unsigned char* bytes, size_t count, char* out, size_t capacity) {
  if (capacity == 0) return;
  out[0] = '\0';
  size_t used = 0;
  for (size_t i = 0; i < count; i += 3) {
    size_t held = count - i < 3 ? count - i : 3;
    unsigned a = bytes[i];
    unsigned b = held > 1 ? bytes[i + 1] : 0;
    unsigned c = held > 2 ? bytes[i + 2] : 0;
    Put(out, capacity, &used, kAlphabet[a >> 2]);
    Put(out, capacity, &used, kAlphabet[((a & 0x03) << 4) | (b >> 4)]);
    Put(out, capacity, &used, held > 1 ? kAlphabet[((b & 0x0F) << 2) | (c >> 6)] : '=');
    Put(out, capacity, &used, held > 2 ? kAlphabet[c & 0x3F] : '=');
  }
}

size_t DecodeBase64(const char* text, size_t length, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  size_t used = 0;
  for (size_t i = 0; i < length; i += 4) {
    size_t held = length - i < 4 ? length - i : 4;
    char group[4] = {'=', '=', '=', '='};
    for (size_t k = 0; k < held; ++k) group[k] = text[i + k];
    unsigned bits = (SextetOf(group[0]) << 18) | (SextetOf(group[1]) << 12) | (SextetOf(group[2]) << 6) |
                    SextetOf(group[3]);
    // A short last group holds complete bytes only for the characters it has:
    // two characters give one byte, three give two.
    if (held >= 2) Put(out, capacity, &used, static_cast<char>((bits >> 16) & 0xFF));
    if (held >= 3 && group[2] != '=') Put(out, capacity, &used, static_cast<char>((bits >> 8) & 0xFF));
    if (held >= 4 && group[3] != '=') Put(out, capacity, &used, static_cast<char>(bits & 0xFF));
  }
  return used;
}

}  // namespace corvane
