// The keep-alive NOOP: never in anybody's way.
#include "plugin/net/imap.h"

namespace corvane {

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
