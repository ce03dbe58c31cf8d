// The plugin's folder: the library linked into a folder the user can write, the link
// refreshed when it points elsewhere, a library put there by hand left alone.
#include "host/tui/plugin_folder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/plugin_harness.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using corvane_test::TempDir;
using corvane_test::WriteFile;

TEST(PluginFolderTest, LinksTheLibraryAndRefreshesAStaleLink) {
  TempDir dir;
  WriteFile(dir.File("corvane.so"), "new");
  WriteFile(dir.File("old.so"), "old");
  std::string folder = dir.File("data/corvane/plugins");
  std::string error;
  // The folder path does not exist yet, so LinkPluginInto must create it. It returns the link's
  // path.
  std::string module = LinkPluginInto(folder, dir.File("corvane.so"), &error);
  ASSERT_EQ(module, folder + "/corvane.so") << error;
  EXPECT_EQ(fs::read_symlink(module), fs::path(dir.File("corvane.so")));
  fs::remove(module);
  // A link to another library counts as stale and is pointed back at the given library.
  fs::create_symlink(dir.File("old.so"), module);
  EXPECT_EQ(LinkPluginInto(folder, dir.File("corvane.so"), &error), module);
  EXPECT_EQ(fs::read_symlink(module), fs::path(dir.File("corvane.so")));
  fs::remove(module);
  // A regular file in the link's place is kept as it is, and its path is still returned.
  WriteFile(module, "by hand");
  EXPECT_EQ(LinkPluginInto(folder, dir.File("corvane.so"), &error), module);
  EXPECT_EQ(corvane_test::ReadFile(module), "by hand");
  // A library that does not exist gives an empty path and an error text.
  EXPECT_EQ(LinkPluginInto(folder, dir.File("missing.so"), &error), "");
  EXPECT_NE(error.find("does not exist"), std::string::npos);
}

TEST(PluginFolderTest, DefaultFolderFollowsXdgDataHome) {
  const char* saved_data = getenv("XDG_DATA_HOME");
  const char* saved_home = getenv("HOME");
  // The values are copied because setenv may invalidate the pointers getenv returned. They are
  // restored at the end, since EXPECT failures do not stop the test.
  std::string data = saved_data ? saved_data : "", home = saved_home ? saved_home : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DefaultPluginFolder(), "/srv/data/corvane/plugins");
  // A relative XDG_DATA_HOME is ignored, and the folder falls back to HOME/.local/share.
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/anna", 1);
  EXPECT_EQ(DefaultPluginFolder(), "/home/anna/.local/share/corvane/plugins");
  if (saved_data) setenv("XDG_DATA_HOME", data.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  if (saved_home) setenv("HOME", home.c_str(), 1);
  else unsetenv("HOME");
}

}  // namespace
}  // namespace host
