// A system-wide lock known by name. It excludes every other holder of the same name:
// another thread of this process, another object of the same name in this process,
// and every other process of the same user. The kernel drops the file lock of a
// process that dies, so a crashed session never locks out later ones.
#pragma once

#include <functional>
#include <string>

namespace platform {

class NamedLock {
 public:
  explicit NamedLock(const std::string& name);
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Waits without limit.
  void Lock();
  // Waits until the lock is taken (true) or `cancelled` answers true (false, the lock
  // not held). A lock that is free is taken without asking; while it is not,
  // `cancelled` is asked every 10 ms.
  bool Lock(const std::function<bool()>& cancelled);
  // Takes the lock only when nobody holds it; never waits.
  bool TryLock();
  // Releases the lock when this object holds it, from whichever of its threads (the
  // lock belongs to the object, not to a thread); otherwise does nothing. The
  // destructor releases it too.
  void Unlock();

  // One per name per process, while objects of that name exist; knows which of them
  // holds the lock. Only this library's code sees inside it.
  struct Shared;

 private:
  Shared* shared_;
};

// The lock file of a name lies in LockFolder(); when that folder cannot be made or is
// not this user's own, the lock still excludes the holders inside this process.
//
// The folder of the lock files: $XDG_RUNTIME_DIR/corvane, else /tmp/corvane-UID, mode 0700.
std::string LockFolder();

}  // namespace platform
