#include "platform/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <charconv>

namespace platform {
namespace {

// The value is kept as decimal text, so that getfattr shows it plainly.
constexpr const char* kAttributeName = "user.corvane.attributes";

// A file has "normal" only when it has nothing else; folders are told by the file system.
uint32_t Normalised(uint32_t attributes) {
  attributes &= ~kAttributeDirectory;
  if (attributes & ~kAttributeNormal) attributes &= ~kAttributeNormal;
  return attributes == 0 ? kAttributeNormal : attributes;
}

// False when nothing (readable) is stored.
bool ReadStored(const char* path, uint32_t* attributes) {
  char text[16];
  ssize_t length = getxattr(path, kAttributeName, text, sizeof text);
  if (length <= 0) return false;
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text, text + length, value);
  if (error != std::errc() || end != text + length) return false;
  *attributes = value;
  return true;
}

}  // namespace

bool SetFileAttributes(const char* path, uint32_t attributes) {
  struct stat info;
  if (path == nullptr || stat(path, &info) != 0) return false;
  attributes = Normalised(attributes);
  if (attributes == kAttributeNormal) {
    // The state of a file without the attribute; needs no support for extended attributes.
    if (removexattr(path, kAttributeName) == 0) return true;
    return errno == ENODATA || errno == ENOTSUP;
  }
  char text[16];
  char* end = std::to_chars(text, text + sizeof text, attributes).ptr;
  return setxattr(path, kAttributeName, text, static_cast<size_t>(end - text), 0) == 0;
}

uint32_t GetFileAttributes(const char* path) {
  struct stat info;
  if (path == nullptr || stat(path, &info) != 0) return 0xFFFFFFFF;
  uint32_t stored = kAttributeNormal;
  ReadStored(path, &stored);
  stored = Normalised(stored);
  if (S_ISDIR(info.st_mode)) return kAttributeDirectory | (stored & ~kAttributeNormal);
  return stored;
}

}  // namespace platform
