// The hidden and normal attributes of a file, kept in the extended attribute
// user.corvane.attributes where the file system supports it.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t kAttributeHidden = 0x2;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeNormal = 0x80;

// False when the file does not exist or the attribute cannot be stored; the file
// itself is never changed otherwise.
bool SetFileAttributes(const char* path, uint32_t attributes);
// The stored attributes; kAttributeDirectory for folders; kAttributeNormal for a file
// without stored attributes; 0xFFFFFFFF when the path does not exist.
uint32_t GetFileAttributes(const char* path);

}  // namespace platform
