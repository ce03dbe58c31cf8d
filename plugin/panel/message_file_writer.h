// Writing a downloaded message into its file. A message may be deleted on the server
// only once its file is safely on disk, so every write is checked and Finish tells
// whether all of it was written, flushed to disk and closed without an error (or, for
// a copy, written and left to the flush behind it).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "plugin/panel/background_disk_flush.h"
#include "plugin/panel/flush_behind.h"

namespace corvane {

// A new message is written under its name with this added, and takes the name only once
// complete, so that a transfer that fails leaves whatever had that name as it was.
inline constexpr const char* kArrivingFileSuffix = ".cvpart";

// True for a device, a pipe or anything else under the name that is no plain file:
// such a destination is written to as it is, never beside.
bool IsSpecialFile(const char* path);

class MessageFileWriter {
 public:
  MessageFileWriter() = default;
  // Closes a file that was not finished; its content is then not vouched for.
  ~MessageFileWriter();
  MessageFileWriter(const MessageFileWriter&) = delete;
  MessageFileWriter& operator=(const MessageFileWriter&) = delete;

  // Creates the file, emptying an existing one. A symbolic link under the name is
  // replaced by the file; nothing is written where it points. False when it cannot be
  // opened.
  bool Create(const char* path);
  // Writes into an open, empty file, which the writer closes.
  bool Adopt(int fd);
  // Opens an existing file for reading and writing, positioned at its end; false for a
  // symbolic link.
  bool OpenForAppend(const char* path);

  // Buffered writes at the current position; a piece of 64 KB or more goes to the file
  // at once. A failure is remembered: later writes do nothing and Finish gives false.
  // A large file is flushed to disk in stretches on a thread of its own as it grows,
  // so that Finish's flush waits for the last stretch only.
  void Write(const char* bytes, size_t count);
  // Writes over the bytes at `offset` (the resume line at the start), the position
  // staying where it was.
  void WriteAt(off_t offset, const char* bytes, size_t count);

  // Leaves the flush of a created file to `flushes`: Finish then returns once the file
  // is written, and the file is flushed and closed behind it; nothing is flushed while
  // it is written. For a copy whose message stays on its server. `name` is the file's
  // name for the user, should its flush fail.
  void FlushBehindWhenFinished(FlushBehind* flushes, const std::string& name);

  // The file is never flushed to disk, Finish closing it as soon as it is written: a
  // temporary copy, for viewing, that nothing depends on after a crash.
  void NeverFlush() { never_flush_ = true; }

  // Writes what is buffered, flushes the file to disk when `sync`, and closes it.
  // True only when every step since opening succeeded. After a failure the file is
  // cut back to the size it had when it was opened (empty for a created one), so that
  // no half-written part is ever taken for message text.
  bool Finish(bool sync = true);

  // Gives the file up: what was written since opening is cut away and it is closed.
  void Abandon();

  bool failed() const { return failed_; }

  // Flushes the folder holding `path` to disk, so that the file's name, new or
  // renamed, survives a power loss as its content does. True also where the file
  // system cannot flush a folder.
  static bool SyncFolderOf(const char* path);

 private:
  bool Flush();
  bool WriteAll(const char* bytes, size_t count);
  void StartAt(off_t position);
  // Starts the background flush once the file has grown large, and tells it the size.
  void FlushInBackground();

  int fd_ = -1;
  bool failed_ = false;
  off_t opened_size_ = 0;
  off_t position_ = 0;  // where the next write goes
  std::unique_ptr<BackgroundDiskFlush> background_;
  bool background_tried_ = false;
  FlushBehind* flush_behind_ = nullptr;
  bool never_flush_ = false;
  std::string flush_behind_name_;
  std::vector<char> buffer_;
};

// Writes a POP3 reply as message lines: each line ends in CR LF, a line that starts
// with ".." loses its first ".", and the lone "." that ends the reply is dropped.
// Lines are written whole, whatever their length. A reply that ends in a line feed
// ends the file with that line; a last piece without one becomes a line of its own.
void WriteMessageText(MessageFileWriter* file, const char* text, size_t length);
// The bytes WriteMessageText writes for the same reply: the size of the message as
// the server holds it, to compare with the size it announced.
size_t MessageTextSize(const char* text, size_t length);
// The bytes WriteMessageText writes for the same reply, in memory.
std::string MessageTextBytes(const char* text, size_t length);

}  // namespace corvane
