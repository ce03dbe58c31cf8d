/*
 * Keeps the text of the last failure under a mutex, so the keep-alive thread and the host's thread
 * can set and read it at the same time. Copy takes its snapshot under the lock and turns CR and LF
 * into spaces only after the lock is released.
 */
#include "plugin/net/session_error.h"

#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

void SessionError::Set(int message) { Set(Msg(message), nullptr); }

void SessionError::Set(const char* text, const char* appended) {
  std::lock_guard<std::mutex> guard(mutex_);
  CopyText(text_, text);
  if (appended != nullptr) AppendText(text_, appended);
}

void SessionError::SetBytes(const char* bytes, size_t length) {
  std::lock_guard<std::mutex> guard(mutex_);
  CopyTextN(text_, sizeof(text_), bytes, length);
}

ErrorCopy SessionError::Copy() const {
  ErrorCopy copy;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    CopyText(copy.text, text_);
  }
  for (char* p = copy.text; *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') *p = ' ';
  }
  return copy;
}

}  // namespace corvane
