#include "platform/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "tests/platform/scratch.h"

namespace platform {
namespace {

using platform_test::ScopedEnvironment;
using platform_test::ScratchFolder;

TEST(TempFileTest, CreatesANewEmptyFileWithThePrefix) {
  ScratchFolder folder;
  ScopedEnvironment tmpdir("TMPDIR", folder.path());
  const std::string first = CreateTempFile("cvl");
  const std::string second = CreateTempFile("cvl");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    const std::filesystem::path file(path);
    EXPECT_EQ(file.parent_path(), folder.path());
    EXPECT_EQ(file.filename().string().rfind("cvl", 0), 0u) << path;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
  }
}

TEST(TempFileTest, WithoutTmpdirTheFileIsInTmp) {
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnvironment tmpdir("TMPDIR", value);
    const std::string path = CreateTempFile("cvl");
    EXPECT_EQ(std::filesystem::path(path).parent_path(), "/tmp");
    std::filesystem::remove(path);
  }
}

TEST(TempFileTest, FailuresGiveNoPath) {
  ScratchFolder folder;
  {
    ScopedEnvironment tmpdir("TMPDIR", folder / "missing");
    EXPECT_EQ(CreateTempFile("cvl"), "");
  }
  ScopedEnvironment tmpdir("TMPDIR", folder.path());
  EXPECT_EQ(CreateTempFile("../cvl"), "");  // a prefix cannot lead elsewhere
  EXPECT_EQ(CreateTempFile(nullptr), "");
}

}  // namespace
}  // namespace platform
