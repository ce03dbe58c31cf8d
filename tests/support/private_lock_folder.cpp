/*
 * On the first call, a function-local static makes one folder for the process, exports it as
 * XDG_RUNTIME_DIR, and removes it at exit.
 */
#include "tests/support/private_lock_folder.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace corvane_test {

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::string pattern = "/tmp/corvane-locks-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

void UsePrivateLockFolder() {
  static Folder folder;
  // When mkdtemp failed, the environment is left as it was.
  if (!folder.path.empty()) setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
}

}  // namespace corvane_test
