#include "plugin/shell/password_scrambling.h"

#include <cstdint>
#include <cstring>
#include <random>

#include "platform/clock.h"
#include "plugin/shell/plugin_settings.h"

namespace corvane {

namespace {

const unsigned char kMarker = 0xFF;
const size_t kSaltSize = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The key in use: the setting, or the built-in default when the setting is malformed.
void CurrentKey(unsigned char (&key)[kPasswordKeySize]) {
  if (!ParsePasswordKey(PasswordKey, key)) ParsePasswordKey(kDefaultPasswordKey, key);
}

// Salt comes from the system's random source: two saves in the same millisecond
// must not share a salt.
std::mt19937& SaltGenerator() {
  static std::mt19937 generator = [] {
    try {
      std::random_device device;
      return std::mt19937(device());
    } catch (...) {
      return std::mt19937(platform::TickCount());
    }
  }();
  return generator;
}

}  // namespace

bool ParsePasswordKey(const char* text, unsigned char (&key)[kPasswordKeySize]) {
  if (text == nullptr || std::strlen(text) != 2 * kPasswordKeySize) return false;
  for (size_t i = 0; i < kPasswordKeySize; ++i) {
    int high = HexDigit(text[2 * i]);
    int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    int value = high * 16 + low;
    // Bytes of 0x80 or above would let a stored byte fall below 0x80 or become NUL.
    if (value < 0x01 || value > 0x7F) return false;
    key[i] = static_cast<unsigned char>(value);
  }
  return true;
}

void ScramblePassword(char* text, size_t capacity) {
  size_t length = std::strlen(text);
  if (length == 0 || length + kScrambleOverhead + 1 > capacity) return;
  unsigned char key[kPasswordKeySize];
  CurrentKey(key);
  auto* bytes = reinterpret_cast<unsigned char*>(text);

  // Password byte i is stored as byte ^ salt[i % 4] ^ key[(4 + i) % 9]. A password
  // byte of 0x80 or above (only a hand-stored clear password holds one) could meet a
  // salt that makes it NUL; such a salt value is skipped.
  unsigned char salt[kSaltSize];
  std::uniform_int_distribution<int> draw(0, 127);
  for (size_t j = 0; j < kSaltSize; ++j) {
    int candidate = draw(SaltGenerator());
    for (int tries = 0; tries < 128; ++tries, candidate = (candidate + 1) % 128) {
      unsigned char s = static_cast<unsigned char>(0x80 + candidate);
      bool clashes = false;
      for (size_t i = j; i < length && !clashes; i += kSaltSize) {
        clashes = (bytes[i] ^ s ^ key[(kSaltSize + i) % kPasswordKeySize]) == 0;
      }
      if (!clashes) break;
    }
    salt[j] = static_cast<unsigned char>(0x80 + candidate);
  }

  std::memmove(bytes + kScrambleOverhead, bytes, length);
  bytes[0] = kMarker;
  std::memcpy(bytes + 1, salt, kSaltSize);
  for (size_t i = 0; i < length; ++i) bytes[kScrambleOverhead + i] ^= salt[i % kSaltSize];
  for (size_t j = 0; j < kSaltSize + length; ++j) bytes[1 + j] ^= key[j % kPasswordKeySize];
  bytes[kScrambleOverhead + length] = '\0';
}

void UnscramblePassword(char* text) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  if (bytes[0] != kMarker) return;
  size_t stored = std::strlen(text);
  if (stored < kScrambleOverhead) {
    text[0] = '\0';
    return;
  }
  unsigned char key[kPasswordKeySize];
  CurrentKey(key);
  for (size_t j = 0; j + 1 < stored; ++j) bytes[1 + j] ^= key[j % kPasswordKeySize];
  unsigned char salt[kSaltSize];
  std::memcpy(salt, bytes + 1, kSaltSize);
  size_t length = stored - kScrambleOverhead;
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<unsigned char>(bytes[kScrambleOverhead + i] ^ salt[i % kSaltSize]);
  }
  bytes[length] = '\0';
}

}  // namespace corvane
