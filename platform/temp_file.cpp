#include "platform/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/named_lock.h"

namespace platform {

namespace {

constexpr size_t kUniquePart = 6;  // the characters mkstemp puts for "XXXXXX"

std::string TempFolder() {
  const char* folder = getenv("TMPDIR");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

bool UsablePrefix(const char* prefix) { return prefix != nullptr && std::strchr(prefix, '/') == nullptr; }

// The prefix and then exactly what mkstemp puts in: six letters and digits.
bool NamedAsOurs(const char* name, const char* prefix, size_t prefix_length) {
  if (std::strncmp(name, prefix, prefix_length) != 0 || std::strlen(name) != prefix_length + kUniquePart) return false;
  for (const char* p = name + prefix_length; *p != '\0'; ++p) {
    if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// Creating a file and locking it are two steps: the guard keeps a cleaner of another
// process from finding a file between them and taking it for a stale one.
NamedLock& CreationGuard() {
  static NamedLock lock("TempFiles");
  return lock;
}

class HeldGuard {
 public:
  HeldGuard() { CreationGuard().Lock(); }
  ~HeldGuard() { CreationGuard().Unlock(); }
  HeldGuard(const HeldGuard&) = delete;
  HeldGuard& operator=(const HeldGuard&) = delete;
};

bool IsStale(int folder, const char* name) {
  struct stat entry {};
  if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(entry.st_mode) || entry.st_uid != geteuid()) return false;
  int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat opened {};
  // The file that was looked at, and nobody holds it.
  bool stale = fstat(fd, &opened) == 0 && opened.st_dev == entry.st_dev && opened.st_ino == entry.st_ino &&
               flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return stale;
}

}  // namespace

TempFile::TempFile(const char* prefix) {
  if (!UsablePrefix(prefix)) return;
  std::string path = TempFolder() + prefix + std::string(kUniquePart, 'X');
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  HeldGuard guard;
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_SH) != 0) {
    unlink(name.data());
    close(fd);
    return;
  }
  fd_ = fd;
  path_ = name.data();
}

TempFile::~TempFile() {
  if (fd_ < 0) return;
  unlink(path_.c_str());
  close(fd_);
}

int TempFile::Duplicate() const { return fd_ < 0 ? -1 : fcntl(fd_, F_DUPFD_CLOEXEC, 0); }

int RemoveStaleTempFiles(const char* prefix) {
  if (!UsablePrefix(prefix)) return 0;
  const size_t prefix_length = std::strlen(prefix);
  HeldGuard guard;
  DIR* folder = opendir(TempFolder().c_str());
  if (folder == nullptr) return 0;
  int removed = 0;
  while (dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (!NamedAsOurs(name, prefix, prefix_length)) continue;
    if (IsStale(dirfd(folder), name) && unlinkat(dirfd(folder), name, 0) == 0) ++removed;
  }
  closedir(folder);
  return removed;
}

}  // namespace platform
