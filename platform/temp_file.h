// Temporary files and folders in $TMPDIR (default /tmp).
//
// A temporary file (or folder) is held open with a shared file lock for as long as its
// object lives. A program killed before it could remove its files leaves them behind
// without a lock, and that is how a later start tells them from the files of a program
// still running: RemoveStaleTempFiles takes only files that nobody holds.
#pragma once

#include <string>

namespace platform {

class TempFile {
 public:
  // Creates a new empty file whose name is the prefix and six more characters. The
  // prefix is part of one name: one holding "/" makes no file.
  explicit TempFile(const char* prefix);
  // Removes the file.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Null when no file could be created.
  const char* path() const { return path_.empty() ? nullptr : path_.c_str(); }
  // A new descriptor of the open file, for writing into it (-1 when there is none).
  // The lock stays while any descriptor of it is open.
  int Duplicate() const;

 private:
  std::string path_;
  int fd_ = -1;
};

// A temporary folder, held as a TempFile is while its object lives, and removed with
// all it holds when the object goes.
class TempFolder {
 public:
  // Creates a new empty folder (only its owner may enter it) whose name is the prefix
  // and six more characters; a prefix holding "/" makes none.
  explicit TempFolder(const char* prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Null when no folder could be created.
  const char* path() const { return path_.empty() ? nullptr : path_.c_str(); }

 private:
  std::string path_;
  int fd_ = -1;
};

// Removes the files of this user named as TempFile names them with this prefix that
// no running program holds: left by one that was killed. Symbolic links, folders and
// other users' files are left alone. Gives the number removed.
int RemoveStaleTempFiles(const char* prefix);

// The same for folders named as TempFolder names them, with what they hold.
int RemoveStaleTempFolders(const char* prefix);

}  // namespace platform
