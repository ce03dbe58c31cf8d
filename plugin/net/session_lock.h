// The system-wide lock of a protocol, held for one exchange of a session. When another
// session holds it (of this process or another), a status window says why nothing
// happens, and the break key ends the wait as it ends a wait for the network.
#pragma once

#include "platform/named_lock.h"
#include "plugin/net/cv_socket.h"

namespace corvane {

class SessionLock {
 public:
  // Takes the lock, waiting as long as it takes unless the user breaks; a break
  // cancels `socket`, so the session ends as after a cancelled network wait.
  SessionLock(platform::NamedLock& lock, CVSocket& socket);
  ~SessionLock();  // releases it when held
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  bool held() const { return held_; }

 private:
  platform::NamedLock& lock_;
  bool held_;
};

}  // namespace corvane
