#include "plugin/panel/message_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace corvane {

namespace {

constexpr size_t kBufferSize = 1 << 16;
// Below this the flush at the end is short: no thread is started for it.
constexpr off_t kBackgroundFlushFrom = 16 << 20;

}  // namespace

MessageFileWriter::~MessageFileWriter() {
  // The thread flushes the file until it is stopped: before the file is closed.
  background_.reset();
  if (fd_ >= 0) close(fd_);
}

bool MessageFileWriter::Create(const char* path) {
  fd_ = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  struct stat link {};
  if (fd_ < 0 && errno == ELOOP && lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && unlink(path) == 0) {
    // The name is a symbolic link: the message replaces the link and never reaches the
    // file it points to. O_EXCL refuses whatever appears under the name meanwhile.
    fd_ = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  failed_ = fd_ < 0;
  opened_size_ = 0;
  StartAt(0);
  return fd_ >= 0;
}

bool MessageFileWriter::Adopt(int fd) {
  fd_ = fd;
  opened_size_ = 0;
  StartAt(0);
  failed_ = fd_ < 0;
  return fd_ >= 0;
}

bool MessageFileWriter::OpenForAppend(const char* path) {
  // A partial download is continued only in the file itself, never through a link.
  fd_ = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ >= 0) opened_size_ = lseek(fd_, 0, SEEK_END);
  StartAt(opened_size_);
  failed_ = fd_ < 0 || opened_size_ < 0;
  return !failed_;
}

void MessageFileWriter::StartAt(off_t position) {
  position_ = position;
  background_.reset();
  background_tried_ = false;
}

bool MessageFileWriter::WriteAll(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(fd_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    // A write that stores nothing without an error would repeat for ever: a full
    // device answers so at times.
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
    position_ += written;
  }
  FlushInBackground();
  return true;
}

void MessageFileWriter::FlushBehindWhenFinished(FlushBehind* flushes, const std::string& name) {
  flush_behind_ = flushes;
  flush_behind_name_ = name;
}

void MessageFileWriter::FlushInBackground() {
  // A file flushed behind is flushed once, whole: no flush competes with its writing.
  if (flush_behind_ != nullptr || never_flush_) return;
  if (!background_ && !background_tried_ && position_ - opened_size_ >= kBackgroundFlushFrom) {
    background_tried_ = true;
    try {
      background_ = std::make_unique<BackgroundDiskFlush>(fd_);
    } catch (const std::system_error&) {
      // No thread to be had: the flush at the end does all of it.
    }
  }
  if (background_) background_->Grown(position_ - opened_size_);
}

bool MessageFileWriter::Flush() {
  if (failed_ || fd_ < 0) return false;
  if (!buffer_.empty() && !WriteAll(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

void MessageFileWriter::Write(const char* bytes, size_t count) {
  if (failed_ || fd_ < 0) return;
  if (buffer_.size() + count > kBufferSize || count >= kBufferSize) {
    if (!Flush()) return;
    // A large piece goes to the file as it is, without a copy.
    if (count >= kBufferSize) {
      if (!WriteAll(bytes, count)) failed_ = true;
      return;
    }
  }
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.insert(buffer_.end(), bytes, bytes + count);
}

void MessageFileWriter::WriteAt(off_t offset, const char* bytes, size_t count) {
  if (!Flush()) return;
  while (count > 0) {
    ssize_t written = pwrite(fd_, bytes, count, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      return;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
    offset += written;
  }
}

void MessageFileWriter::Abandon() {
  if (fd_ < 0) return;
  failed_ = true;
  Finish(false);
}

bool MessageFileWriter::Finish(bool sync) {
  if (fd_ < 0) return false;
  if (never_flush_) sync = false;
  bool ok = Flush();
  // A write error that a flush on the thread met is reported to that flush only.
  if (background_ && !background_->Stop() && sync) ok = false;
  background_.reset();
  if (ok && sync && flush_behind_ != nullptr && opened_size_ == 0 && flush_behind_->Take(fd_, flush_behind_name_)) {
    fd_ = -1;
    return true;
  }
  // Special files (a pipe, a terminal) cannot be synchronised and hold nothing to lose.
  if (ok && sync && fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  if (!ok && ftruncate(fd_, opened_size_) != 0) {
    // A device has no size to cut back to.
  }
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  failed_ = !ok;
  return ok;
}

bool IsSpecialFile(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

bool MessageFileWriter::SyncFolderOf(const char* path) {
  std::string folder(path);
  const size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  close(fd);
  return ok;
}

namespace {

// Calls `line` with each message line of a POP3 reply, unstuffed and without its line
// end; the lone "." that ends the reply is no line.
template <typename LineFunction>
void ForEachMessageLine(const char* text, size_t length, LineFunction line) {
  size_t start = 0;
  while (start < length) {
    const void* found = std::memchr(text + start, '\n', length - start);
    size_t end = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text) : length;
    size_t line_end = end;
    if (line_end > start && text[line_end - 1] == '\r') --line_end;
    const char* first = text + start;
    size_t line_length = line_end - start;
    if (line_length >= 2 && first[0] == '.' && first[1] == '.') {
      line(first + 1, line_length - 1);
    } else if (!(line_length == 1 && first[0] == '.')) {
      line(first, line_length);
    }
    start = end + 1;
  }
}

}  // namespace

void WriteMessageText(MessageFileWriter* file, const char* text, size_t length) {
  ForEachMessageLine(text, length, [file](const char* line, size_t line_length) {
    file->Write(line, line_length);
    file->Write("\r\n", 2);
  });
}

size_t MessageTextSize(const char* text, size_t length) {
  size_t size = 0;
  ForEachMessageLine(text, length, [&size](const char*, size_t line_length) { size += line_length + 2; });
  return size;
}

std::string MessageTextBytes(const char* text, size_t length) {
  std::string bytes;
  bytes.reserve(MessageTextSize(text, length));
  ForEachMessageLine(text, length, [&bytes](const char* line, size_t line_length) {
    bytes.append(line, line_length);
    bytes.append("\r\n");
  });
  return bytes;
}

}  // namespace corvane
