// The session log shared by the protocol sessions: time-stamped entries appended to a
// file beside the plugin. Only one session at a time writes a log file: a session that
// finds the file held by another (in this process or another) writes no log.
#pragma once

#include <cstddef>
#include <mutex>

#include "platform/exclusive_file.h"

namespace corvane {

// When an entry gets "\r\n" after its text.
enum class LogLineEnds {
  kUnlessCrOrLf,  // the text is empty or ends with neither LF nor CR (POP3)
  kUnlessLf,      // the text is empty or does not end with LF (SMTP)
};

class SessionLog {
 public:
  // Opens the file when logging is wanted and the path is not empty; a file that
  // cannot be opened means no log, without a message.
  SessionLog(bool wanted, const char* path, LogLineEnds line_ends);
  ~SessionLog();
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // One entry, in one write: "HH:MM:SS " (local time), the text, and CRLF by the rule.
  void Write(const char* text);
  void Write(const char* bytes, size_t length);
  // An entry written exactly as given, without time stamp or added line end, in one
  // write (for sessions whose entries carry their own form).
  void WriteUntimed(const char* text);
  void WriteUntimed(const platform::Piece* pieces, int count);
  void Close();

 private:
  int fd_;
  LogLineEnds line_ends_;
  std::mutex mutex_;  // a session's threads both write
};

}  // namespace corvane
