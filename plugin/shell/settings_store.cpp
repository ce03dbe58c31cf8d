/*
 * Reads and writes single registry values under a path joined from a base and an optional sub
 * path. Each call builds the path, opens or creates the key, touches one value and closes the key.
 * A key that cannot be opened makes a write do nothing and a read give its default. The root
 * argument does not enter the path, and numbers are read from either a 4-byte value or decimal
 * text.
 */
#include "plugin/shell/settings_store.h"

#include <cstdint>
#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

void JoinKeyPath(char (&path)[kKeyPathSize], const char* base, const char* sub) {
  bool has_sub = sub != nullptr && sub[0] != '\0';
  FormatText(path, sizeof(path), "%s%s%s", base, has_sub ? "\\" : "", has_sub ? sub : "");
}

platform::RegKey CreateForWrite(uint32_t, const char* base, const char* sub) {
  char path[kKeyPathSize];
  JoinKeyPath(path, base, sub);
  platform::RegKey key = 0;
  // Gives 0 on failure, which every caller here tests for.
  if (platform::RegCreateKey(path, &key, nullptr) != platform::kRegOk) return 0;
  return key;
}

platform::RegKey OpenForRead(uint32_t, const char* base, const char* sub) {
  char path[kKeyPathSize];
  JoinKeyPath(path, base, sub);
  platform::RegKey key = 0;
  if (platform::RegOpenKey(path, &key) != platform::kRegOk) return 0;
  return key;
}

void WriteString(uint32_t root, const char* base, const char* sub, const char* name, const char* text) {
  platform::RegKey key = CreateForWrite(root, base, sub);
  if (key == 0) return;
  // The stored size counts the terminating NUL.
  platform::RegSetValue(key, name, platform::kRegSz, text, static_cast<uint32_t>(std::strlen(text) + 1));
  platform::RegCloseKey(key);
}

void WriteInt(uint32_t root, const char* base, const char* sub, const char* name, int value) {
  platform::RegKey key = CreateForWrite(root, base, sub);
  if (key == 0) return;
  int32_t stored = value;
  platform::RegSetValue(key, name, platform::kRegDword, &stored, sizeof(stored));
  platform::RegCloseKey(key);
}

int ReadString(uint32_t root, const char* base, const char* sub, const char* name, char* buffer,
               const char* default_text, size_t size) {
  if (size == 0) return 0;
  platform::RegKey key = OpenForRead(root, base, sub);
  int found = 0;
  if (key != 0) {
    uint32_t type = 0;
    // length goes in as the buffer's size and comes back as the stored byte count.
    uint32_t length = static_cast<uint32_t>(size);
    found = platform::RegQueryValue(key, name, &type, buffer, &length) == platform::kRegOk &&
            type == platform::kRegSz;
    platform::RegCloseKey(key);
    // Stored data need not end with a NUL; the text ends inside the buffer whatever it held.
    if (found) buffer[length < size ? length : size - 1] = '\0';
  }
  if (!found) CopyText(buffer, size, default_text);
  return found;
}

namespace {

// Text made of decimal digits, with an optional leading minus, that fits an int: the
// form in which a number set by hand as text reaches the registry ("30").
bool ParseNumberText(const char* bytes, uint32_t length, int* out) {
  // A stored NUL at the end is left out of the count: "30" stored with its NUL, length 3, parses
  // as 30.
  if (length > 0 && bytes[length - 1] == '\0') --length;
  uint32_t at = 0;
  const bool negative = length > 0 && bytes[0] == '-';
  if (negative) ++at;
  if (at == length) return false;
  int64_t value = 0;
  for (; at < length; ++at) {
    if (bytes[at] < '0' || bytes[at] > '9') return false;
    value = value * 10 + (bytes[at] - '0');
    // The bound is INT32_MAX + 1 so "-2147483648" can be collected before its sign; the check
    // after the loop rejects a positive "2147483648".
    if (value > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

int ReadInt(uint32_t root, const char* base, const char* sub, const char* name, int* out, int default_value) {
  platform::RegKey key = OpenForRead(root, base, sub);
  int found = 0;
  if (key != 0) {
    uint32_t type = 0;
    // Room for any number written as text; longer data is no number.
    char stored[16] = {};
    uint32_t length = sizeof(stored);
    if (platform::RegQueryValue(key, name, &type, stored, &length) == platform::kRegOk) {
      // Only exactly four bytes count as a number value; memcpy reads them without assuming the
      // char buffer is aligned for an int.
      if (type == platform::kRegDword && length == sizeof(int32_t)) {
        int32_t number = 0;
        std::memcpy(&number, stored, sizeof(number));
        *out = number;
        found = 1;
      } else if (type == platform::kRegSz) {
        found = ParseNumberText(stored, length, out);
      }
    }
    platform::RegCloseKey(key);
  }
  if (!found) *out = default_value;
  return found;
}

int DeleteKey(uint32_t, const char* base, const char* sub) {
  char path[kKeyPathSize];
  JoinKeyPath(path, base, sub);
  return platform::RegDeleteKey(path);
}

}  // namespace corvane
