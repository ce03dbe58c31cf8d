// The copy of every sent message (with the SaveMessages setting): a numbered file in
// the SaveDir folder holding the message exactly as the server received it, without
// the SMTP dot-stuffing and the final dot line. A copy is kept only when the server
// accepted the message.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace corvane {

inline constexpr size_t kSavedCopyNameSize = 260;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The copy of the message being sent, while it is written, and its file name.
struct SavedCopyFile {
  std::unique_ptr<std::FILE, FileCloser> File;
  char Name[kSavedCopyNameSize] = {};
};

enum SaveCopyMode {
  kCopyStart,   // opens the next numbered file; none (silently) when it cannot be made
  kCopyLine,    // a line as sent: a doubled leading dot loses one, the end-of-data line is left out
  kCopyFinish,  // closes the file, which stays; a copy that could not be written in full goes
  kCopyAbort,   // closes and removes the file if it is still open
};

// Does nothing unless SaveMessages is on (finish and abort always act on an open copy).
void SaveCopy(SavedCopyFile* copy, SaveCopyMode mode, const char* line = nullptr, size_t length = 0);

// The name of copy number n: "%s/%08d.%s" from SaveDir, n and Extension, or "%s%08d.%s"
// when SaveDir is empty or ends with "/". False when it does not fit.
bool SavedCopyName(long number, char* name, size_t capacity);

}  // namespace corvane
