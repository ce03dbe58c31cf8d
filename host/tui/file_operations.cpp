/*
 * Copies, moves and deletes files and folder trees for the file panel through one Operation per
 * request. The Operation walks each source, asks the conflict handler about existing targets and
 * passes every failure to the error handler. Its failed and cancelled flags last for the whole
 * batch, and result() turns them into one OperationResult, with a cancel winning over a failure.
 * CopyFiles decides once whether the sources go into the destination folder or one source takes
 * its name, then stops at the first Copy that returns false.
 */
#include "host/tui/file_operations.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

class Operation {
 public:
  explicit Operation(const FileOperationHandlers& handlers) : handlers_(handlers) {}

  // false when the whole operation stops.
  bool Copy(const fs::path& source, const fs::path& target, bool move) {
    std::error_code ec;
    // symlink_status makes a link be copied or moved as the link itself, not as what it points to.
    fs::file_status status = fs::symlink_status(source, ec);
    if (ec) return Fail(source.string(), ec.message());
    std::error_code same_ec;
    // equivalent is asked only when the target exists, and its error code is kept apart, so a
    // missing target does not count as a failure.
    if (fs::exists(target, same_ec) && fs::equivalent(source, target, same_ec)) {
      return Fail(source.string(), "the source and the target are the same file");
    }
    if (fs::is_directory(status)) {
      // A folder cannot go into itself.
      fs::path canonical_source = fs::weakly_canonical(source, ec);
      fs::path canonical_target = fs::weakly_canonical(target, ec);
      // The source is a prefix of the target when mismatch runs through all of the source: /a/b
      // into /a/b/c reaches the source's end and is refused, while /a/b into /a/bc differs at the
      // last element.
      auto [end, ignored] = std::mismatch(canonical_source.begin(), canonical_source.end(), canonical_target.begin(),
                                          canonical_target.end());
      if (end == canonical_source.end()) return Fail(source.string(), "a folder cannot be copied into itself");
    }
    bool target_exists = fs::exists(fs::symlink_status(target, ec));
    // A folder onto an existing folder merges without a question; any other clash goes to
    // on_exists, and with no handler the target is skipped.
    if (target_exists && !(fs::is_directory(status) && fs::is_directory(target, ec))) {
      Conflict answer = handlers_.on_exists ? handlers_.on_exists(target.string()) : Conflict::kSkip;
      if (answer == Conflict::kCancel) {
        cancelled_ = true;
        return false;
      }
      if (answer == Conflict::kSkip) return true;
      // Overwrite removes the old target first, a whole folder included, so the rename or copy
      // below finds nothing in the way.
      fs::remove_all(target, ec);
      if (ec) return Fail(target.string(), ec.message());
      target_exists = false;
    }
    // A move tries rename first; only a cross-device error falls through to copying and then
    // removing the source. A move that merges into an existing folder never renames.
    if (move && !target_exists) {
      fs::rename(source, target, ec);
      if (!ec) return true;
      if (ec != std::errc::cross_device_link) return Fail(source.string(), ec.message());
      ec.clear();
    }
    if (fs::is_symlink(status)) {
      fs::copy_symlink(source, target, ec);
      if (ec) return Fail(source.string(), ec.message());
    } else if (fs::is_directory(status)) {
      if (!fs::is_directory(target, ec)) {
        fs::create_directory(target, source, ec);
        if (ec) return Fail(target.string(), ec.message());
      }
      std::vector<fs::path> children;
      // The listing is finished before recursing, so no directory iterator is held open while
      // children are copied or moved out.
      for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
      if (ec) return Fail(source.string(), ec.message());
      for (const fs::path& child : children) {
        // A child's false return ends the whole operation, so it passes up through every level of
        // the tree.
        if (!Copy(child, target / child.filename(), move)) return false;
      }
    } else {
      // The modification time is copied after the contents, and a failure there is ignored.
      fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
      if (ec) return Fail(source.string(), ec.message());
      fs::last_write_time(target, fs::last_write_time(source, ec), ec);
      ec.clear();
    }
    // A moved folder is removed only after its children have been moved out of it.
    if (move) {
      if (fs::is_directory(status) && !fs::is_symlink(status)) fs::remove(source, ec);
      else fs::remove(source, ec);
      if (ec) return Fail(source.string(), ec.message());
    }
    return true;
  }

  bool Delete(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return Fail(path.string(), ec.message());
    return true;
  }

  OperationResult result() const {
    if (cancelled_) return OperationResult::kCancelled;
    return failed_ ? OperationResult::kFailed : OperationResult::kDone;
  }

 private:
  // Every failure marks the operation failed; the handler's answer decides whether the caller goes
  // on, and no handler means stop.
  bool Fail(const std::string& what, const std::string& reason) {
    failed_ = true;
    bool go_on = handlers_.on_error ? handlers_.on_error(what, reason) : false;
    if (!go_on) stopped_ = true;
    return go_on;
  }

  const FileOperationHandlers& handlers_;
  bool failed_ = false, cancelled_ = false, stopped_ = false;
};

}  // namespace

OperationResult CopyFiles(const std::vector<std::string>& sources, const std::string& destination, bool move,
                          const FileOperationHandlers& handlers) {
  Operation operation(handlers);
  std::error_code ec;
  // A trailing slash, an existing folder or more than one source sends each source into the
  // destination under its own name: two files onto "out" create the folder out and give out/a and
  // out/b.
  bool into = (!destination.empty() && destination.back() == '/') || fs::is_directory(destination, ec) ||
              sources.size() > 1;
  if (into && !fs::is_directory(destination, ec)) {
    fs::create_directories(destination, ec);
    if (ec) {
      // This failure is reported here, not through Operation, and returns kFailed before any
      // source is tried.
      if (handlers.on_error) handlers.on_error(destination, ec.message());
      return OperationResult::kFailed;
    }
  }
  for (const std::string& source : sources) {
    fs::path target = into ? fs::path(destination) / fs::path(source).filename() : fs::path(destination);
    if (!operation.Copy(source, target, move)) break;
  }
  return operation.result();
}

OperationResult DeleteFiles(const std::vector<std::string>& paths, const FileOperationHandlers& handlers) {
  Operation operation(handlers);
  for (const std::string& path : paths) {
    // Each path goes with everything under it; the loop ends at the first failure the handler does
    // not pass over.
    if (!operation.Delete(path)) break;
  }
  return operation.result();
}

bool MakeFolder(const std::string& path, std::string* error) {
  std::error_code ec;
  // An existing name, whether file or folder, counts as an error, not as success.
  if (fs::exists(path, ec)) {
    *error = path + ": a file or folder of that name exists";
    return false;
  }
  fs::create_directories(path, ec);
  if (ec) {
    *error = path + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace host
