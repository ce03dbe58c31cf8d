#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <thread>

namespace platform {

// The part of a lock shared by every object of its name in this process. The process
// part is a flag under a mutex rather than the mutex itself, so that the lock belongs
// to its object: any of the object's threads may release it, as with a semaphore.
//
// The lock file stays open between holders: a session takes the lock for every
// command, and opening the file (after checking its folder) each time costs several
// system calls per command. Only the holder of the flag uses the descriptor.
struct NamedLock::Shared {
  std::string name;
  std::string file_name;
  std::mutex mutex;
  std::condition_variable released;
  const NamedLock* holder = nullptr;
  pid_t holder_process = 0;
  bool file_locked = false;  // the holder holds the file lock; false when the folder was unusable
  int fd = -1;               // the lock file, or -1
  pid_t fd_process = 0;      // the process that opened it
  std::string fd_runtime;    // XDG_RUNTIME_DIR when it was opened (its folder)
  int objects = 0;           // the NamedLock objects of this name; guarded by the registry

  // A child made by fork inherits the parent's state: it holds nothing itself, and
  // must not release the parent's file lock, which it shares through the descriptor.
  // Called under the mutex.
  void ForgetInheritedHolder();
  // Takes the file lock for the holder of the flag: kLocked, kBusy (only when not
  // waiting) or kNoFile (the folder is unusable: the lock excludes this process's
  // holders only).
  enum FileLock { kLocked, kBusy, kNoFile };
  FileLock TakeFileLock(bool wait);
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

int OpenLockFile(const std::string& path) {
  if (!PrepareFolder(path.substr(0, path.rfind('/')))) return -1;
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// This process's id without a system call each time; a child made by fork learns its own.
pid_t CurrentProcess() {
  static std::atomic<pid_t> process{getpid()};
  static const bool registered = pthread_atfork(nullptr, nullptr, [] { process = getpid(); }) == 0;
  (void)registered;
  return process.load(std::memory_order_relaxed);
}

bool LockFile(int fd, bool wait) {
  int result;
  do {
    result = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR && wait);
  return result == 0;
}

}  // namespace

void NamedLock::Shared::ForgetInheritedHolder() {
  // A holder of this process owns the descriptor, and may be using it right now.
  if (holder != nullptr && holder_process == CurrentProcess()) return;
  if (fd >= 0 && fd_process != CurrentProcess()) {
    close(fd);  // the parent's: its file lock stays with the parent
    fd = -1;
  }
  file_locked = false;
  holder = nullptr;
}

// Opens the file when it is not open in this process or the lock folder changed. A
// file removed while it was open is no longer the one other processes lock: it is
// opened afresh.
NamedLock::Shared::FileLock NamedLock::Shared::TakeFileLock(bool wait) {
  // The folder follows XDG_RUNTIME_DIR; comparing the variable spares building the path.
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (fd >= 0 && fd_runtime != (runtime != nullptr ? runtime : "")) {
      close(fd);
      fd = -1;
    }
    if (fd < 0) {
      fd = OpenLockFile(LockFolder() + "/" + file_name);
      if (fd < 0) return kNoFile;
      fd_process = CurrentProcess();
      fd_runtime = runtime != nullptr ? runtime : "";
    }
    if (!LockFile(fd, wait)) return wait ? kNoFile : kBusy;
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_nlink > 0) return kLocked;
    flock(fd, LOCK_UN);
    close(fd);
    fd = -1;
  }
  return kNoFile;
}

std::string LockFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/corvane";
  return "/tmp/corvane-" + std::to_string(getuid());
}

namespace {

// The names in use in this process. It lives in static storage and is never destroyed,
// so that a lock destroyed late at exit still finds it; a name goes with the last
// object of it, so that nothing of it is left on the heap, nor its file open, when the
// library that holds the registry is unloaded.
struct Registry {
  std::mutex mutex;
  std::map<std::string, NamedLock::Shared*> names;
};

Registry& TheRegistry() {
  alignas(Registry) static unsigned char storage[sizeof(Registry)];
  static Registry* registry = new (storage) Registry;
  return *registry;
}

}  // namespace

NamedLock::NamedLock(const std::string& name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  Shared*& shared = registry.names[name];
  if (shared == nullptr) {
    shared = new Shared;
    shared->name = name;
    shared->file_name = FileNameFor(name);
  }
  ++shared->objects;
  shared_ = shared;
}

NamedLock::~NamedLock() {
  Unlock();
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  if (--shared_->objects > 0) return;
  // Closing a descriptor inherited through fork leaves the parent's lock alone: the
  // lock belongs to the open file, which the parent still has.
  if (shared_->fd >= 0) close(shared_->fd);
  registry.names.erase(shared_->name);
  delete shared_;
}

void NamedLock::Lock() {
  {
    std::unique_lock<std::mutex> guard(shared_->mutex);
    shared_->ForgetInheritedHolder();
    shared_->released.wait(guard, [this] { return shared_->holder == nullptr; });
    shared_->holder = this;
    shared_->holder_process = CurrentProcess();
  }
  // Waiting for another process happens outside the mutex, so that TryLock of
  // another thread answers at once meanwhile.
  const bool locked = shared_->TakeFileLock(true) == Shared::kLocked;
  std::lock_guard<std::mutex> guard(shared_->mutex);
  shared_->file_locked = locked;
}

bool NamedLock::Lock(const std::function<bool()>& cancelled) {
  constexpr auto kPoll = std::chrono::milliseconds(10);
  {
    std::unique_lock<std::mutex> guard(shared_->mutex);
    shared_->ForgetInheritedHolder();
    while (shared_->holder != nullptr) {
      if (cancelled()) return false;
      shared_->released.wait_for(guard, kPoll);
    }
    shared_->holder = this;
    shared_->holder_process = CurrentProcess();
  }
  // Another process is waited for by trying again: a blocking flock cannot be cut short.
  for (;;) {
    const Shared::FileLock file = shared_->TakeFileLock(false);
    if (file != Shared::kBusy) {
      std::lock_guard<std::mutex> guard(shared_->mutex);
      shared_->file_locked = file == Shared::kLocked;
      return true;
    }
    if (cancelled()) break;
    std::this_thread::sleep_for(kPoll);
  }
  {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    shared_->holder = nullptr;
  }
  shared_->released.notify_all();
  return false;
}

bool NamedLock::TryLock() {
  {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    shared_->ForgetInheritedHolder();
    if (shared_->holder != nullptr) return false;
    shared_->holder = this;
    shared_->holder_process = CurrentProcess();
  }
  const Shared::FileLock file = shared_->TakeFileLock(false);
  {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    shared_->file_locked = file == Shared::kLocked;
    if (file == Shared::kBusy) shared_->holder = nullptr;
  }
  if (file == Shared::kBusy) shared_->released.notify_all();
  return file != Shared::kBusy;
}

void NamedLock::Unlock() {
  {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    shared_->ForgetInheritedHolder();
    if (shared_->holder != this) return;
    // The file lock goes first, so that the next holder of this process finds it free.
    if (shared_->file_locked) flock(shared_->fd, LOCK_UN);
    shared_->file_locked = false;
    shared_->holder = nullptr;
  }
  shared_->released.notify_all();
}

}  // namespace platform
