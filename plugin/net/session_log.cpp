#include "plugin/net/session_log.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/exclusive_file.h"
#include "plugin/shell/text.h"

namespace corvane {

SessionLog::SessionLog(bool wanted, const char* path, LogLineEnds line_ends) : fd_(-1), line_ends_(line_ends) {
  if (wanted && path != nullptr && path[0] != '\0') fd_ = platform::OpenExclusiveAppend(path);
  // A log holds what the servers said, user names among it: readable by its owner
  // only, also when an existing file was readable by others. Another user's file
  // cannot be changed and is written as it is.
  struct stat info {};
  if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) != 0600) {
    (void)fchmod(fd_, 0600);
  }
}

SessionLog::~SessionLog() { Close(); }

void SessionLog::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  platform::CloseExclusive(fd_);
  fd_ = -1;
}

void SessionLog::Write(const char* text) { Write(text, text != nullptr ? std::strlen(text) : 0); }

void SessionLog::Write(const char* bytes, size_t length) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (fd_ < 0) return;
  platform::LocalTime now = platform::GetLocalTime();
  char stamp[16];
  size_t stamp_length = FormatText(stamp, sizeof(stamp), "%02d:%02d:%02d ", now.hour, now.minute, now.second);
  char last = length > 0 ? bytes[length - 1] : '\0';
  bool add_line_end = length == 0 || last != '\n';
  if (line_ends_ == LogLineEnds::kUnlessCrOrLf && last == '\r') add_line_end = false;
  const platform::Piece pieces[] = {{stamp, stamp_length}, {bytes, length}, {"\r\n", add_line_end ? 2u : 0u}};
  platform::AppendPieces(fd_, pieces, 3);
}

void SessionLog::WriteUntimed(const char* text) {
  const platform::Piece piece = {text, text != nullptr ? std::strlen(text) : 0};
  WriteUntimed(&piece, 1);
}

void SessionLog::WriteUntimed(const platform::Piece* pieces, int count) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (fd_ >= 0) platform::AppendPieces(fd_, pieces, count);
}

}  // namespace corvane
