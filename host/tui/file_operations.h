// Copying, moving, deleting and making folders for the file panel. Each failure goes
// to the caller's error handler (which tells the user once and says whether to go on),
// each existing target to its conflict handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

enum class Conflict { kOverwrite, kSkip, kCancel };

struct FileOperationHandlers {
  std::function<Conflict(const std::string& target)> on_exists;
  // What failed and why; true to go on with the next file, false to stop.
  std::function<bool(const std::string& what, const std::string& reason)> on_error;
};

enum class OperationResult { kDone, kFailed, kCancelled };

// Copies (or moves) the sources. When `destination` is an existing folder, or ends
// with "/", each source goes into it under its own name; otherwise the one source
// takes that name.
OperationResult CopyFiles(const std::vector<std::string>& sources, const std::string& destination, bool move,
                          const FileOperationHandlers& handlers);
// Deletes files and folders with everything in them.
OperationResult DeleteFiles(const std::vector<std::string>& paths, const FileOperationHandlers& handlers);
// Creates the folder and the missing folders above it.
bool MakeFolder(const std::string& path, std::string* error);

}  // namespace host
