/*
 * Tests TempFile, TempFolder and the two stale-cleaning calls inside a private scratch folder that
 * TMPDIR names for the length of each test. Each test creates objects, looks at the file system
 * with stat or lstat, and checks what still exists once a scope has ended. The cleaning test forks
 * a child that holds a TempFile of its own. This tells the file of another running process apart
 * from one whose process was killed before its destructor ran.
 */
#include "platform/temp_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tests/platform/scratch.h"

namespace platform {
namespace {

using platform_test::ScopedEnvironment;
using platform_test::ScratchFolder;

// lstat does not follow links, so a symbolic link counts as existing whatever its target is; the
// cleaning tests rely on this to see that a link itself was kept.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

TEST(TempFileTest, CreatesANewEmptyFileWithThePrefixAndRemovesIt) {
  ScratchFolder folder;
  // TempFile takes its folder from TMPDIR, so pointing it at the scratch folder lets the
  // parent-path check below compare against a known folder.
  ScopedEnvironment tmpdir("TMPDIR", folder.path());
  std::string first_path;
  {
    TempFile first("cvl");
    TempFile second("cvl");
    ASSERT_NE(first.path(), nullptr);
    ASSERT_NE(second.path(), nullptr);
    first_path = first.path();
    EXPECT_NE(first_path, second.path());
    const std::filesystem::path file(first_path);
    EXPECT_EQ(file.parent_path(), folder.path());
    EXPECT_EQ(file.filename().string().rfind("cvl", 0), 0u) << first_path;
    // Nine characters: the three of the prefix plus six generated ones, so two files made in a row
    // differ only in the last six.
    EXPECT_EQ(file.filename().string().size(), 9u) << first_path;
    struct stat info;
    ASSERT_EQ(stat(first.path(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    // Written through its descriptor.
    int fd = first.Duplicate();
    // The duplicate is closed by the test, and the size check after that still finds the file:
    // closing a duplicate leaves the file in place, and the three bytes written through it show it
    // refers to the same file.
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    ASSERT_EQ(stat(first.path(), &info), 0);
    EXPECT_EQ(info.st_size, 3);
  }
  // Both destructors have run at the end of the scope, so the first file is gone.
  EXPECT_FALSE(Exists(first_path));
}

TEST(TempFileTest, WithoutTmpdirTheFileIsInTmp) {
  // Both an unset TMPDIR (nullopt removes it) and an empty one must fall back to /tmp.
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnvironment tmpdir("TMPDIR", value);
    TempFile file("cvl");
    ASSERT_NE(file.path(), nullptr);
    EXPECT_EQ(std::filesystem::path(file.path()).parent_path(), "/tmp");
  }
}

TEST(TempFileTest, FailuresGiveNoPath) {
  ScratchFolder folder;
  {
    // TMPDIR names a folder that was never made, so creation fails and path() is null.
    ScopedEnvironment tmpdir("TMPDIR", folder / "missing");
    EXPECT_EQ(TempFile("cvl").path(), nullptr);
  }
  ScopedEnvironment tmpdir("TMPDIR", folder.path());
  EXPECT_EQ(TempFile("../cvl").path(), nullptr);  // a prefix cannot lead elsewhere
  EXPECT_EQ(TempFile(nullptr).path(), nullptr);
  // With a null prefix no file is made, and Duplicate reports that with -1.
  EXPECT_EQ(TempFile(nullptr).Duplicate(), -1);
}

// A file left by a program that was killed: named as ours, held by nobody.
std::string LeaveStaleFile(const ScratchFolder& folder, const std::string& name) {
  const std::string path = folder / name;
  // O_EXCL fails if the name already exists. The descriptor is closed at once, so no process holds
  // the file afterwards. EXPECT is used rather than ASSERT because an ASSERT cannot return from a
  // function with a value.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  EXPECT_GE(fd, 0) << path;
  close(fd);
  return path;
}

TEST(RemoveStaleTempFilesTest, RemovesOnlyOurFilesThatNobodyHolds) {
  ScratchFolder folder;
  ScopedEnvironment tmpdir("TMPDIR", folder.path());
  // Only this name has the prefix followed by exactly six characters and is a regular file. The
  // others differ by prefix or length, contain a dot, or are a link or a folder named like ours,
  // and must all be kept.
  const std::string stale = LeaveStaleFile(folder, "cvlAb3dE9");
  const std::string other_prefix = LeaveStaleFile(folder, "xyzAb3dE9");
  const std::string longer_name = LeaveStaleFile(folder, "cvlAb3dE9.keep");
  const std::string not_made_by_mkstemp = LeaveStaleFile(folder, "cvl.notes");
  const std::string stale_target = LeaveStaleFile(folder, "target");
  ASSERT_EQ(symlink(stale_target.c_str(), (folder / "cvlLink01").c_str()), 0);
  ASSERT_EQ(mkdir((folder / "cvlDir001").c_str(), 0700), 0);
  TempFile in_use("cvl");  // this program's, open now
  ASSERT_NE(in_use.path(), nullptr);

  // Another running program's file: created and held by a child process, which
  // reports its name and waits until told to end.
  int to_parent[2], to_child[2];
  // The parent never writes to to_child, so the child stays blocked in its read until it is
  // killed; its TempFile destructor therefore never runs.
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child sends the path with its terminating NUL. It sends an empty string if creation
  // failed, which makes the parent's empty check fail. _exit keeps the forked copy from running
  // the test framework's exit handlers.
  if (child == 0) {
    TempFile held("cvl");
    const char* path = held.path() != nullptr ? held.path() : "";
    ssize_t ignored = write(to_parent[1], path, strlen(path) + 1);
    (void)ignored;
    char done;
    ignored = read(to_child[0], &done, 1);
    _exit(0);
  }
  char buffer[4096] = {};
  ssize_t got = 0;
  // Reads until the last byte received is the NUL or the buffer is full. The zeroed buffer and the
  // byte kept back make sure a terminator is always present for the string built from it.
  while (got < static_cast<ssize_t>(sizeof(buffer)) - 1) {
    ssize_t n = read(to_parent[0], buffer + got, sizeof(buffer) - 1 - got);
    if (n <= 0) break;
    got += n;
    if (buffer[got - 1] == '\0') break;
  }
  const std::string held_by_other(buffer);
  ASSERT_FALSE(held_by_other.empty());

  // Of all the prefixed names, only the stale regular file is removed, so the count is 1.
  EXPECT_EQ(RemoveStaleTempFiles("cvl"), 1);
  EXPECT_FALSE(Exists(stale));
  for (const std::string& kept : {other_prefix, longer_name, not_made_by_mkstemp, stale_target, folder / "cvlLink01", folder / "cvlDir001",
                                  std::string(in_use.path()), held_by_other}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }

  // The other program is killed: its file is stale from then on.
  kill(child, SIGKILL);
  // Reaping the killed child leaves nobody holding its file, so the next cleaning removes exactly
  // that one while this process's own file survives.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(RemoveStaleTempFiles("cvl"), 1);
  EXPECT_FALSE(Exists(held_by_other));
  EXPECT_TRUE(Exists(in_use.path()));
  // The parent still has all four pipe ends open, the child's write end included.
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) close(fd);
}

// A folder held while its object lives, gone with what it holds afterwards; one left
// by a program that was killed is removed at the next cleaning, with its contents but
// nothing a link inside it points to.
TEST(TempFolderTest, HeldWhileInUseAndRemovedWithItsContentsWhenLeftBehind) {
  ScratchFolder folder;
  ScopedEnvironment tmpdir("TMPDIR", folder.path());
  std::string used_path;
  {
    // The prefix ends in a dash, which is why the name corvane-viewer below does not match it.
    TempFolder used("corvane-view-");
    ASSERT_NE(used.path(), nullptr);
    used_path = used.path();
    EXPECT_EQ(std::filesystem::path(used_path).parent_path(), folder.path());
    struct stat info;
    ASSERT_EQ(stat(used.path(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "only its owner may look inside";
    // A relative name puts the file inside the folder in use, so the removal below must take the
    // contents too.
    LeaveStaleFile(folder, std::filesystem::path(used_path).filename().string() + "/message.eml");
    // A folder still held is not stale even with a file inside, so nothing is removed.
    EXPECT_EQ(RemoveStaleTempFolders("corvane-view-"), 0) << "in use";
  }
  EXPECT_FALSE(Exists(used_path));

  const std::string outside = LeaveStaleFile(folder, "precious");
  const std::string stale = folder / "corvane-view-Ab3dE9";
  // The stale folder holds a nested folder with a file and a link pointing outside. Removing it
  // must delete the link itself but not the file the link points to.
  ASSERT_EQ(mkdir(stale.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((stale + "/inner").c_str(), 0700), 0);
  LeaveStaleFile(folder, "corvane-view-Ab3dE9/inner/message.eml");
  ASSERT_EQ(symlink(outside.c_str(), (stale + "/link").c_str()), 0);
  // A regular file with the folder prefix is not a folder and is kept.
  const std::string stale_file = LeaveStaleFile(folder, "corvane-view-Zz9yX8");
  const std::string other = folder / "corvane-viewer";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  TempFolder in_use("corvane-view-");
  ASSERT_NE(in_use.path(), nullptr);

  // Only the stale folder counts; the outside file, the prefixed file, the unmatched folder and
  // the held folder all remain.
  EXPECT_EQ(RemoveStaleTempFolders("corvane-view-"), 1);
  EXPECT_FALSE(Exists(stale));
  for (const std::string& kept : {outside, stale_file, other, std::string(in_use.path())}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  // A prefix that would climb out of TMPDIR gives no folder.
  EXPECT_EQ(TempFolder("../view").path(), nullptr);
}

}  // namespace
}  // namespace platform
