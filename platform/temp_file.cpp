#include "platform/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/named_lock.h"

namespace platform {

namespace {

constexpr size_t kUniquePart = 6;  // the characters mkstemp puts for "XXXXXX"

std::string TempRoot() {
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

// The entry of this user under `name` in `root`, a plain file (or a folder), that
// nobody holds: its descriptor, locked, or -1.
int OpenStale(int root, const char* name, bool folder) {
  struct stat entry {};
  if (fstatat(root, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!(folder ? S_ISDIR(entry.st_mode) : S_ISREG(entry.st_mode)) || entry.st_uid != geteuid()) return -1;
  const int fd =
      openat(root, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return -1;
  struct stat opened {};
  // The entry that was looked at, and nobody holds it.
  if (fstat(fd, &opened) == 0 && opened.st_dev == entry.st_dev && opened.st_ino == entry.st_ino &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    return fd;
  }
  close(fd);
  return -1;
}

// Removes what `remove` takes of the entries named with the prefix that nobody holds.
template <typename Remove>
int RemoveStale(const char* prefix, bool folders, Remove remove) {
  if (!UsablePrefix(prefix)) return 0;
  const size_t prefix_length = std::strlen(prefix);
  HeldGuard guard;
  DIR* root = opendir(TempRoot().c_str());
  if (root == nullptr) return 0;
  int removed = 0;
  while (dirent* entry = readdir(root)) {
    const char* name = entry->d_name;
    if (!NamedAsOurs(name, prefix, prefix_length)) continue;
    const int fd = OpenStale(dirfd(root), name, folders);
    if (fd < 0) continue;
    // Removed while still held, so that nobody takes it up meanwhile.
    if (remove(dirfd(root), name)) ++removed;
    close(fd);
  }
  closedir(root);
  return removed;
}

}  // namespace

TempFile::TempFile(const char* prefix) {
  if (!UsablePrefix(prefix)) return;
  std::string path = TempRoot() + prefix + std::string(kUniquePart, 'X');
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

TempFolder::TempFolder(const char* prefix) {
  if (!UsablePrefix(prefix)) return;
  std::string path = TempRoot() + prefix + std::string(kUniquePart, 'X');
  HeldGuard guard;
  if (mkdtemp(path.data()) == nullptr) return;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_SH) != 0) {
    if (fd >= 0) close(fd);
    rmdir(path.c_str());
    return;
  }
  fd_ = fd;
  path_ = path;
}

TempFolder::~TempFolder() {
  if (fd_ < 0) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  close(fd_);
}

int RemoveStaleTempFiles(const char* prefix) {
  return RemoveStale(prefix, false, [](int root, const char* name) { return unlinkat(root, name, 0) == 0; });
}

int RemoveStaleTempFolders(const char* prefix) {
  return RemoveStale(prefix, true, [](int, const char* name) {
    // Links inside are removed as links: nothing outside the folder is touched.
    std::error_code error;
    std::filesystem::remove_all(TempRoot() + name, error);
    return !error;
  });
}

}  // namespace platform
