#include "platform/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform {

std::string CreateTempFile(const char* prefix) {
  // A prefix is part of one file name; it may not lead into another folder.
  if (prefix == nullptr || std::strchr(prefix, '/') != nullptr) return {};
  const char* folder = getenv("TMPDIR");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  if (path.back() != '/') path += '/';
  path += prefix;
  path += "XXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  close(fd);
  return name.data();
}

}  // namespace platform
