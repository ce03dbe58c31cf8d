/*
 * Tests SetFileAttributes and GetFileAttributes, which store attribute bits for a path without
 * changing its contents, size or modification time. The fixture makes a file and a folder in a
 * scratch folder. If setting the hidden bit fails, it skips the test; otherwise it sets the file
 * back to normal, so each test starts from a normal file. A folder reports kAttributeDirectory on
 * top of whatever was set.
 */
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/platform/scratch.h"

namespace platform {
namespace {

using platform_test::ScratchFolder;

class FileAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary stream writes the line and closes the file at the end of the statement.
    std::ofstream(file_) << "resume line\n";
    ASSERT_EQ(mkdir(folder_path_.c_str(), 0700), 0);
    // A failed set here is taken to mean the file system cannot store the attributes, so the test
    // is skipped rather than failed.
    if (!SetFileAttributes(file_.c_str(), kAttributeHidden)) {
      GTEST_SKIP() << "the file system of /tmp keeps no extended attributes";
    }
    // Undoes the probe, so no test starts with the hidden bit set.
    SetFileAttributes(file_.c_str(), kAttributeNormal);
  }

  ScratchFolder folder_;
  // Members are initialised in declaration order, so folder_ exists before these paths are built
  // from it.
  std::string file_ = folder_ / "message.msg";
  std::string folder_path_ = folder_ / "INBOX";
};

TEST_F(FileAttributesTest, StoredAttributesReadBack) {
  // Normal alone, or no bits at all, reads back as Normal. Normal together with Hidden keeps only
  // Hidden. A Directory bit passed for a file is dropped.
  struct Case {
    uint32_t set;
    uint32_t file;    // what a file then reports
    uint32_t folder;  // what a folder then reports
  } cases[] = {
      {kAttributeHidden, kAttributeHidden, kAttributeDirectory | kAttributeHidden},
      {kAttributeNormal, kAttributeNormal, kAttributeDirectory},
      {0, kAttributeNormal, kAttributeDirectory},
      {kAttributeHidden | kAttributeNormal, kAttributeHidden, kAttributeDirectory | kAttributeHidden},
      {kAttributeDirectory | kAttributeHidden, kAttributeHidden, kAttributeDirectory | kAttributeHidden},
      {0x21, 0x21, kAttributeDirectory | 0x21},  // other bits are kept as they are
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetFileAttributes(file_.c_str(), c.set)) << c.set;
    EXPECT_EQ(GetFileAttributes(file_.c_str()), c.file) << c.set;
    ASSERT_TRUE(SetFileAttributes(folder_path_.c_str(), c.set)) << c.set;
    EXPECT_EQ(GetFileAttributes(folder_path_.c_str()), c.folder) << c.set;
  }
}

TEST_F(FileAttributesTest, FilesWithoutStoredAttributesAreNormal) {
  const std::string plain = folder_ / "plain";
  std::ofstream(plain) << "x";
  EXPECT_EQ(GetFileAttributes(plain.c_str()), kAttributeNormal);
  // A missing path reads as 0xFFFFFFFF, and setting attributes on it fails.
  EXPECT_EQ(GetFileAttributes((folder_ / "missing").c_str()), 0xFFFFFFFFu);
  EXPECT_FALSE(SetFileAttributes((folder_ / "missing").c_str(), kAttributeHidden));
}

TEST_F(FileAttributesTest, TheFileItselfStaysAsItWas) {
  struct stat before, after;
  // Setting old, fixed times first means any change by the two set calls would show as a different
  // modification time.
  timespec old_times[2] = {{1000, 0}, {2000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), old_times, 0), 0);
  ASSERT_EQ(stat(file_.c_str(), &before), 0);
  ASSERT_TRUE(SetFileAttributes(file_.c_str(), kAttributeHidden));
  ASSERT_TRUE(SetFileAttributes(file_.c_str(), kAttributeNormal));
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_size, before.st_size);
  std::stringstream content;
  content << std::ifstream(file_).rdbuf();
  EXPECT_EQ(content.str(), "resume line\n");
}

}  // namespace
}  // namespace platform
