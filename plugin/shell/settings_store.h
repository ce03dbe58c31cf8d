// Stateless reads and writes of settings in the registry. Each call joins a base
// path and a sub path, opens or creates that key, touches one value and closes the
// key again. Reads always leave a usable value: the default when anything fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/registry.h"

namespace corvane {

// The only root the plugin uses: the current user's.
inline constexpr uint32_t HKEY_CURRENT_USER_ROOT = 0x80000001u;
// A joined key path holds at most 511 characters.
inline constexpr size_t kKeyPathSize = 512;

// "%s%s%s": the base, "\" when the sub path is not empty, the sub path.
void JoinKeyPath(char (&path)[kKeyPathSize], const char* base, const char* sub);

platform::RegKey CreateForWrite(uint32_t root, const char* base, const char* sub);
platform::RegKey OpenForRead(uint32_t root, const char* base, const char* sub);

void WriteString(uint32_t root, const char* base, const char* sub, const char* name, const char* text);
void WriteInt(uint32_t root, const char* base, const char* sub, const char* name, int value);
// 1 when the stored text (its NUL included) fitted `size` bytes; otherwise the default
// is copied into the buffer and the result is 0. The text is always terminated.
int ReadString(uint32_t root, const char* base, const char* sub, const char* name, char* buffer,
               const char* default_text, size_t size);
// A number is a 4-byte number value, or a text of decimal digits (an optional minus
// first) that fits an int, as a number set by hand as text is stored. 1 when the value
// was such a number; otherwise *out is the default and the result is 0.
int ReadInt(uint32_t root, const char* base, const char* sub, const char* name, int* out, int default_value);
// The registry's result of deleting the key; a key with subkeys is not deleted.
int DeleteKey(uint32_t root, const char* base, const char* sub);

}  // namespace corvane
