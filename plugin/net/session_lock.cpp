#include "plugin/net/session_lock.h"

#include "plugin/shell/break_event.h"
#include "plugin/shell/short_message.h"

namespace corvane {

namespace {

constexpr int kWaitingForSession = 320;

}  // namespace

SessionLock::SessionLock(platform::NamedLock& lock, CVSocket& socket) : lock_(lock), held_(lock.TryLock()) {
  if (held_) return;
  ShortMessage window(kWaitingForSession);
  // The break reaches a panel's sessions as a cancelled socket; the session of an
  // operation that has no panel yet sees the break itself.
  held_ = lock_.Lock([&socket] { return socket.Cancelled.load() != 0 || BreakRaised(); });
  if (!held_) socket.Cancel();
}

SessionLock::~SessionLock() {
  if (held_) lock_.Unlock();
}

}  // namespace corvane
