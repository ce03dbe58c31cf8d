#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

// The part of a lock shared by every object of its name in this process. The process
// part is a flag under a mutex rather than the mutex itself, so that the lock belongs
// to its object: any of the object's threads may release it, as with a semaphore.
struct NamedLock::Shared {
  std::string file_name;
  std::mutex mutex;
  std::condition_variable released;
  const NamedLock* holder = nullptr;
  pid_t holder_process = 0;
  int fd = -1;  // the holder's lock file, flock-ed; -1 when the folder was unusable

  // A child made by fork inherits the parent's state: it holds nothing itself, and
  // must not release the parent's file lock, which it shares.
  void ForgetInheritedHolder() {
    if (holder == nullptr || holder_process == getpid()) return;
    if (fd >= 0) close(fd);
    fd = -1;
    holder = nullptr;
  }
};

namespace {

// Letters, digits, "-" and "_" stay; every other byte becomes %XX, so a name can
// neither leave the folder nor form "." or "..".
std::string FileNameFor(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  if (file.size() > 200) {
    // Too long for a file name: keep a readable start and tell names apart by a hash.
    file = file.substr(0, 180) + "~" + std::to_string(std::hash<std::string>{}(name));
  }
  return file + ".lock";
}

// Makes the folder if needed and checks that it is this user's own real folder, closed
// to everyone else; a folder in /tmp could have been put there by another user.
bool PrepareFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  if ((info.st_mode & 0077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

int OpenLockFile(const std::string& file_name) {
  const std::string folder = LockFolder();
  if (!PrepareFolder(folder)) return -1;
  int fd;
  do {
    fd = open((folder + "/" + file_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool LockFile(int fd, bool wait) {
  int result;
  do {
    result = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR && wait);
  return result == 0;
}

}  // namespace

std::string LockFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/corvane";
  return "/tmp/corvane-" + std::to_string(getuid());
}

NamedLock::NamedLock(const std::string& name) {
  static std::mutex registry_mutex;
  static std::map<std::string, Shared*>* registry = new std::map<std::string, Shared*>;
  std::lock_guard<std::mutex> guard(registry_mutex);
  Shared*& shared = (*registry)[name];
  if (shared == nullptr) {
    shared = new Shared;
    shared->file_name = FileNameFor(name);
  }
  shared_ = shared;
}

NamedLock::~NamedLock() { Unlock(); }

void NamedLock::Lock() {
  {
    std::unique_lock<std::mutex> guard(shared_->mutex);
    shared_->ForgetInheritedHolder();
    shared_->released.wait(guard, [this] { return shared_->holder == nullptr; });
    shared_->holder = this;
    shared_->holder_process = getpid();
  }
  // Waiting for another process happens outside the mutex, so that TryLock of
  // another thread answers at once meanwhile.
  int fd = OpenLockFile(shared_->file_name);
  if (fd >= 0 && !LockFile(fd, true)) {
    close(fd);
    fd = -1;
  }
  std::lock_guard<std::mutex> guard(shared_->mutex);
  shared_->fd = fd;
}

bool NamedLock::TryLock() {
  {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    shared_->ForgetInheritedHolder();
    if (shared_->holder != nullptr) return false;
    shared_->holder = this;
    shared_->holder_process = getpid();
  }
  int fd = OpenLockFile(shared_->file_name);
  bool taken = fd < 0 || LockFile(fd, false);
  if (!taken) {
    close(fd);
    fd = -1;
  }
  {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    shared_->fd = fd;
    if (!taken) shared_->holder = nullptr;
  }
  if (!taken) shared_->released.notify_all();
  return taken;
}

void NamedLock::Unlock() {
  {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    shared_->ForgetInheritedHolder();
    if (shared_->holder != this) return;
    // The file lock goes first, so that the next holder of this process finds it free.
    if (shared_->fd >= 0) {
      flock(shared_->fd, LOCK_UN);
      close(shared_->fd);
    }
    shared_->fd = -1;
    shared_->holder = nullptr;
  }
  shared_->released.notify_all();
}

}  // namespace platform
