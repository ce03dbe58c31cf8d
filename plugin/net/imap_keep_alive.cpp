// The keep-alive thread: a NOOP while the user is idle, never in anybody's way.
#include <chrono>

#include "plugin/net/imap.h"

namespace corvane {

void IMAP::KeepAliveLoop() {
  int idle_seconds = 0;
  std::unique_lock<std::mutex> lock(stop_mutex_);
  while (StopKeepAlive == 0) {
    // Wakes at once when the session ends instead of finishing the second.
    if (stop_signal_.wait_for(lock, std::chrono::seconds(1), [this] { return StopKeepAlive != 0; })) {
      break;
    }
    if (++idle_seconds > KeepAliveSeconds) {
      lock.unlock();
      KeepAliveNoop();
      lock.lock();
      idle_seconds = 0;
    }
  }
}

int IMAP::KeepAliveNoop() {
  // Another command of any IMAP4 session is running: this one is not needed now.
  if (!Semaphore.TryLock()) return kImapOk;
  int result = kImapOk;
  if (Connected) {
    result = SendCommand("NOOP");
    if (result == kImapOk) result = ReadKeepAliveResponse();
  }
  Semaphore.Unlock();
  return result;
}

}  // namespace corvane
