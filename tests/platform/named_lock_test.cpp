#include "platform/named_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "tests/platform/scratch.h"

namespace platform {
namespace {

using platform_test::ScopedEnvironment;
using platform_test::ScratchFolder;

class NamedLockTest : public ::testing::Test {
 protected:
  // Every test uses its own names, so that no test meets the lock file of another.
  std::string Name(const std::string& suffix = "") {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
  }

  // Runs the body in a child process and gives its exit code.
  template <typename Body>
  int InChild(Body body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::set<std::string> LockFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(LockFolder())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ScratchFolder folder_;
  ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", folder_.path()};
};

TEST(LockFolderTest, FollowsTheRuntimeFolder) {
  const std::string fallback = "/tmp/corvane-" + std::to_string(getuid());
  struct Case {
    std::optional<std::string> runtime;
    std::string expected;
  } cases[] = {
      {"/run/user/1000", "/run/user/1000/corvane"},
      {std::nullopt, fallback},
      {"", fallback},
      {"relative", fallback},
  };
  for (const Case& c : cases) {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(LockFolder(), c.expected);
  }
}

TEST_F(NamedLockTest, TheFolderIsPrivate) {
  NamedLock lock(Name());
  lock.Lock();
  struct stat info;
  ASSERT_EQ(stat(LockFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  lock.Unlock();
}

TEST_F(NamedLockTest, ExcludesTheThreadsOfOneProcess) {
  NamedLock shared(Name());
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  auto work = [&](NamedLock& lock) {
    for (int i = 0; i < 2000; ++i) {
      lock.Lock();
      if (inside.fetch_add(1) != 0) overlapped = true;
      inside.fetch_sub(1);
      lock.Unlock();
    }
  };
  // Two threads on one object, two more each with an object of their own.
  std::vector<std::thread> threads;
  threads.emplace_back(work, std::ref(shared));
  threads.emplace_back(work, std::ref(shared));
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      NamedLock own(Name());
      work(own);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
}

// The keep-alive thread tries the lock its session's own thread holds.
TEST_F(NamedLockTest, TryLockOfAnotherThreadFailsWhileTheLockIsHeld) {
  NamedLock session(Name());
  NamedLock other_session(Name());
  session.Lock();
  bool tried = true;
  std::thread([&] { tried = session.TryLock(); }).join();
  EXPECT_FALSE(tried);
  EXPECT_FALSE(other_session.TryLock());
  session.Unlock();

  std::thread([&] { tried = session.TryLock(); }).join();
  EXPECT_TRUE(tried);
  EXPECT_FALSE(other_session.TryLock());
  session.Unlock();  // released by another thread than the one that took it
  EXPECT_TRUE(other_session.TryLock());
  other_session.Unlock();
}

TEST_F(NamedLockTest, UnlockWithoutHoldingChangesNothing) {
  NamedLock holder(Name());
  NamedLock bystander(Name());
  holder.Lock();
  bystander.Unlock();
  EXPECT_FALSE(bystander.TryLock());
  holder.Unlock();
}

TEST_F(NamedLockTest, DestroyingTheHolderReleasesTheLock) {
  NamedLock other(Name());
  {
    NamedLock holder(Name());
    holder.Lock();
    EXPECT_FALSE(other.TryLock());
  }
  EXPECT_TRUE(other.TryLock());
  other.Unlock();
}

TEST_F(NamedLockTest, ExcludesAnotherProcess) {
  NamedLock lock(Name());
  lock.Lock();
  EXPECT_EQ(InChild([&] { return NamedLock(Name()).TryLock() ? 1 : 0; }), 0);
  // The child's copy of this process's state must not release the parent's lock.
  EXPECT_EQ(InChild([&] {
              lock.Unlock();
              return 0;
            }),
            0);
  EXPECT_EQ(InChild([&] { return NamedLock(Name()).TryLock() ? 1 : 0; }), 0);
  lock.Unlock();
  EXPECT_EQ(InChild([&] { return NamedLock(Name()).TryLock() ? 1 : 0; }), 1);

  // A waiting Lock of another process goes on once the lock is free.
  lock.Lock();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    NamedLock waiter(Name());
    waiter.Lock();
    char done = 1;
    _exit(write(ready[1], &done, 1) == 1 ? 0 : 1);
  }
  close(ready[1]);
  lock.Unlock();
  char done = 0;
  EXPECT_EQ(read(ready[0], &done, 1), 1);
  close(ready[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(NamedLockTest, AWaitThatIsCancelledEndsSoonAndHoldsNothing) {
  for (bool in_other_process : {false, true}) {
    SCOPED_TRACE(in_other_process ? "held by another process" : "held by another object of this process");
    // The holder keeps the lock until a byte comes through `release`.
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    std::optional<NamedLock> holder;
    pid_t child = -1;
    if (in_other_process) {
      child = fork();
      if (child == 0) {
        NamedLock lock(Name());
        lock.Lock();
        char byte = 1;
        if (write(held[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) _exit(1);
        lock.Unlock();
        _exit(0);
      }
      char byte = 0;
      ASSERT_EQ(read(held[0], &byte, 1), 1);
    } else {
      holder.emplace(Name());
      holder->Lock();
    }

    NamedLock waiter(Name());
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point cancelled_at;
    std::thread breaker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      cancelled_at = std::chrono::steady_clock::now();
      cancel = true;
    });
    EXPECT_FALSE(waiter.Lock([&] { return cancel.load(); }));
    auto returned_at = std::chrono::steady_clock::now();
    breaker.join();
    // Polled every 10 ms; the bound leaves room for a loaded machine.
    EXPECT_LT(returned_at - cancelled_at, std::chrono::milliseconds(500));

    // Once the holder lets go, the lock is free for anybody: the cancelled wait kept nothing.
    if (in_other_process) {
      char byte = 1;
      ASSERT_EQ(write(release[1], &byte, 1), 1);
      waitpid(child, nullptr, 0);
    } else {
      holder->Unlock();
    }
    NamedLock third(Name());
    EXPECT_TRUE(third.TryLock());
    // A wait that is not cancelled goes on once the lock is free.
    std::thread unlocker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      third.Unlock();
    });
    EXPECT_TRUE(waiter.Lock([] { return false; }));
    unlocker.join();
    EXPECT_FALSE(third.TryLock());
    waiter.Unlock();
    for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
  }
}

TEST_F(NamedLockTest, AProcessThatDiesReleasesTheLock) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    NamedLock lock(Name());
    lock.Lock();
    char held = 1;
    if (write(ready[1], &held, 1) != 1) _exit(1);
    pause();  // killed while holding the lock
    _exit(0);
  }
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  NamedLock lock(Name());
  EXPECT_FALSE(lock.TryLock());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(lock.TryLock());
  lock.Unlock();
}

// The lock file stays open between holders; once it is removed, other processes lock
// a new file of that name, and so must this one.
TEST_F(NamedLockTest, ALockFileRemovedMeanwhileIsReplacedByTheNewOne) {
  NamedLock lock(Name());
  lock.Lock();
  lock.Unlock();
  ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(LockFolder()) / (Name() + ".lock")));
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    NamedLock other(Name());
    char byte = other.TryLock() ? 1 : 0;
    if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) _exit(1);
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 1) << "the other process took the new file";
  EXPECT_FALSE(lock.TryLock());
  char go = 1;
  ASSERT_EQ(write(done[1], &go, 1), 1);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(lock.TryLock());
  lock.Unlock();
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// A plugin unloaded and loaded again must not leave a lock file open each time: the
// last object of a name closes it.
TEST_F(NamedLockTest, TheLastObjectOfANameClosesItsFile) {
  const std::filesystem::path file = std::filesystem::path(LockFolder()) / (Name() + ".lock");
  auto open_copies = [&] {
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error) == file) ++copies;
    }
    return copies;
  };
  {
    NamedLock first(Name());
    NamedLock second(Name());
    first.Lock();
    first.Unlock();
    EXPECT_EQ(open_copies(), 1);
    {
      NamedLock gone(Name());
    }
    EXPECT_EQ(open_copies(), 1) << "objects of the name remain";
    second.Lock();
    second.Unlock();
  }
  EXPECT_EQ(open_copies(), 0);
  NamedLock again(Name());
  EXPECT_TRUE(again.TryLock());
  again.Unlock();
}

TEST_F(NamedLockTest, NamesStayInsideTheFolder) {
  const std::vector<std::string> names = {"..", "../escape", "a/b", "a%2Fb", ".hidden", "POP3SessionSemaphore"};
  for (const std::string& name : names) {
    NamedLock lock(name);
    lock.Lock();
    lock.Unlock();
  }
  const std::set<std::string> files = LockFiles();
  EXPECT_EQ(files.size(), names.size());  // each name has a file of its own
  for (const std::string& file : files) {
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_NE(file[0], '.');
  }
  EXPECT_TRUE(files.count("POP3SessionSemaphore.lock"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "escape.lock"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "escape"));
}

}  // namespace
}  // namespace platform
