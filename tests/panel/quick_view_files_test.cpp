// Quick-view files that a killed program left behind go when the plugin starts; the
// files of a program still showing one stay.
#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/temp_file.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::FileExists;
using corvane_test::PluginHarness;
using corvane_test::TempDir;
using corvane_test::WriteFile;

class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& folder) {
    if (const char* old = getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (old_) setenv("TMPDIR", old_->c_str(), 1);
    else unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST(QuickViewFilesTest, StartRemovesTheFilesOfAKilledProgramOnly) {
  TempDir tmp;
  ScopedTmpdir tmpdir(tmp.path());
  WriteFile(tmp.File("cvlQ1w2E3"), "Subject: left by a crash\r\n");
  WriteFile(tmp.File("cvl.notes"), "not a quick-view file");
  platform::TempFile shown("cvl");  // one being viewed right now
  ASSERT_NE(shown.path(), nullptr);

  PluginHarness harness;  // SetStartupInfo
  EXPECT_FALSE(FileExists(tmp.File("cvlQ1w2E3")));
  EXPECT_TRUE(FileExists(tmp.File("cvl.notes")));
  EXPECT_TRUE(FileExists(shown.path()));
}

}  // namespace
}  // namespace corvane
