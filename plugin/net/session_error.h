// The text of a session's last failure. The host's thread and the keep-alive thread both
// set it, so it is only ever read as a whole copy taken under its lock: no reader sees a
// text that another thread is writing.
#pragma once

#include <cstddef>
#include <mutex>

namespace corvane {

inline constexpr size_t kSessionErrorSize = 1024;

// A copy of the error text with CR and LF made spaces, owned by whoever asked for it.
struct ErrorCopy {
  char text[kSessionErrorSize];
  const char* c_str() const { return text; }
  operator const char*() const { return text; }  // NOLINT: read where a text is wanted
};

class SessionError {
 public:
  // The text of a message number.
  void Set(int message);
  // `text`, and `appended` right after it when given.
  void Set(const char* text, const char* appended);
  // `length` bytes of a server's words.
  void SetBytes(const char* bytes, size_t length);
  ErrorCopy Copy() const;

 private:
  mutable std::mutex mutex_;
  char text_[kSessionErrorSize] = {};
};

}  // namespace corvane
