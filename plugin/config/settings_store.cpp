/*
 * Keeps settings in a key-value store reached through platform::Reg calls, with each key named by
 * a base path and an optional sub path. Every write creates the key, sets one value and closes the
 * key. Every read opens the key, queries one value and closes the key, and falls back to a default
 * when the key or a value of the right type is missing. The root argument is taken but never used.
 */
#include "plugin/config/settings_store.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

void JoinKeyPath(char (&path)[kKeyPathSize], const char* base, const char* sub) {
  bool has_sub = sub != nullptr && sub[0] != '\0';
  // A null or empty sub gives base alone; otherwise "A" and "B" give "A\B".
  FormatText(path, sizeof(path), "%s%s%s", base, has_sub ? "\\" : "", has_sub ? sub : "");
}

platform::RegKey CreateForWrite(uint32_t, const char* base, const char* sub) {
  char path[kKeyPathSize];
  JoinKeyPath(path, base, sub);
  platform::RegKey key = 0;
  // Failure gives key 0, on which the callers drop the write or use the default.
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
  // The stored length counts the terminating NUL.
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
  // With no room, nothing is written at all, not even the default.
  if (size == 0) return 0;
  platform::RegKey key = OpenForRead(root, base, sub);
  int found = 0;
  if (key != 0) {
    uint32_t type = 0;
    // On entry this is the buffer's capacity; on return it is the number of bytes stored.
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

int ReadInt(uint32_t root, const char* base, const char* sub, const char* name, int* out, int default_value) {
  platform::RegKey key = OpenForRead(root, base, sub);
  int found = 0;
  if (key != 0) {
    uint32_t type = 0;
    int32_t stored = 0;
    uint32_t length = sizeof(stored);
    // Only a 4-byte number is a number; text or short data stored under the name is not.
    found = platform::RegQueryValue(key, name, &type, &stored, &length) == platform::kRegOk &&
            type == platform::kRegDword && length == sizeof(stored);
    platform::RegCloseKey(key);
    if (found) *out = stored;
  }
  // `out` always ends up written, either with the stored number or with the default.
  if (!found) *out = default_value;
  return found;
}

int DeleteKey(uint32_t, const char* base, const char* sub) {
  char path[kKeyPathSize];
  JoinKeyPath(path, base, sub);
  // Gives the platform's own status, not a found or not-found flag like the reads.
  return platform::RegDeleteKey(path);
}

}  // namespace corvane
