/*
 * Tests a registry of keys and values kept in a database file chosen from the environment. The
 * fixture points CORVANE_REGISTRY at a scratch file and wraps the key and value calls so the cases
 * read plainly. Keys are backslash paths from the root, handles are integers, and every call
 * returns a kReg status. The tests cover where the file lives and its mode, case rules for names,
 * ordering, buffer sizing with kRegMoreData, deletion and stale handles, separate files per path,
 * and several processes writing at once.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/scratch.h"

namespace platform {
namespace {

using platform_test::ScopedEnvironment;
using platform_test::ScratchFolder;

class RegistryTest : public ::testing::Test {
 protected:
  // EXPECT is used instead of ASSERT because ASSERT cannot be used in a function that returns a
  // value. On failure the returned handle stays 0.
  RegKey Create(const char* path) {
    RegKey key = 0;
    EXPECT_EQ(RegCreateKey(path, &key, nullptr), kRegOk) << path;
    return key;
  }
  void SetText(RegKey key, const char* name, const std::string& text) {
    // The stored length includes the terminating NUL, so "on" is stored as 3 bytes.
    ASSERT_EQ(RegSetValue(key, name, kRegSz, text.c_str(), static_cast<uint32_t>(text.size() + 1)), kRegOk);
  }
  std::optional<std::string> ReadText(RegKey key, const char* name) {
    char buffer[512];
    uint32_t size = sizeof buffer;
    if (RegQueryValue(key, name, nullptr, buffer, &size) != kRegOk) return std::nullopt;
    // size comes back as the stored length including the NUL, which is dropped here.
    return std::string(buffer, size > 0 ? size - 1 : 0);
  }
  std::vector<std::string> Subkeys(RegKey key) {
    std::vector<std::string> names;
    char name[256];
    // Indexes are read from 0 until a call fails, and the only accepted failure is
    // kRegNoMoreItems. size is reset each round because the call replaces it with the length of
    // the name.
    for (uint32_t index = 0;; ++index) {
      uint32_t size = sizeof name;
      int result = RegEnumKey(key, index, name, &size);
      if (result != kRegOk) {
        EXPECT_EQ(result, kRegNoMoreItems);
        return names;
      }
      // On success size is the name length without the NUL.
      names.emplace_back(name, size);
    }
  }

  ScratchFolder folder_;
  // The config/corvane folders do not exist yet, so first use has to create them.
  std::string file_ = folder_ / "config/corvane/registry.db";
  // Declared after file_ so that the path exists when the variable is set.
  ScopedEnvironment registry_{"CORVANE_REGISTRY", file_};
};

TEST(RegistryFileTest, FollowsTheEnvironment) {
  // Sources are tried in order: a non-empty CORVANE_REGISTRY, then an absolute XDG_CONFIG_HOME,
  // then HOME, then the password database.
  struct Case {
    std::optional<std::string> registry, config_home, home;
    std::string expected;
  } cases[] = {
      {"/x/own.db", "/cfg", "/home/u", "/x/own.db"},
      {std::nullopt, "/cfg", "/home/u", "/cfg/corvane/registry.db"},
      {"", "/cfg", "/home/u", "/cfg/corvane/registry.db"},
      {std::nullopt, std::nullopt, "/home/u", "/home/u/.config/corvane/registry.db"},
      // A relative XDG_CONFIG_HOME is invalid and ignored.
      {std::nullopt, "cfg", "/home/u", "/home/u/.config/corvane/registry.db"},
      // Without HOME the user's home folder comes from the password database.
      {std::nullopt, std::nullopt, std::nullopt, std::string(getpwuid(getuid())->pw_dir) + "/.config/corvane/registry.db"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment registry("CORVANE_REGISTRY", c.registry);
    ScopedEnvironment config_home("XDG_CONFIG_HOME", c.config_home);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(RegistryFile(), c.expected);
  }
}

TEST_F(RegistryTest, FirstUseCreatesAPrivateFileWithItsFolders) {
  Create("Software\\Corvane");
  struct stat info;
  ASSERT_EQ(stat(file_.c_str(), &info), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, AnExistingFileReadableByOthersIsMadePrivate) {
  // Settings kept by an earlier program, or copied by hand, under the umask's mode.
  SetText(Create("Common"), "Where", "kept");
  const std::string kept = folder_ / "kept.db";
  // The copy keeps the same settings while its mode is opened to 0644. Opening through it must
  // read the value and tighten the mode to 0600.
  std::filesystem::copy_file(file_, kept);
  ASSERT_EQ(chmod(kept.c_str(), 0644), 0);
  ScopedEnvironment other("CORVANE_REGISTRY", kept);
  RegKey key = 0;
  ASSERT_EQ(RegOpenKey("Common", &key), kRegOk);
  EXPECT_EQ(ReadText(key, "Where"), "kept");
  struct stat info;
  ASSERT_EQ(stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The disposition tells a new key from an existing one. Names match regardless of ASCII case, and
// the same key always gives the same handle.
TEST_F(RegistryTest, CreateTellsWhetherTheKeyExisted) {
  RegKey created = 0, again = 0, other_case = 0, parent = 0, opened = 0;
  int disposition = 0;
  ASSERT_EQ(RegCreateKey("Software\\Corvane\\Common", &created, &disposition), kRegOk);
  EXPECT_EQ(disposition, kRegCreatedNewKey);
  ASSERT_EQ(RegCreateKey("Software\\Corvane\\Common", &again, &disposition), kRegOk);
  EXPECT_EQ(disposition, kRegOpenedExistingKey);
  EXPECT_EQ(again, created);
  ASSERT_EQ(RegCreateKey("SOFTWARE\\corvane\\COMMON", &other_case, &disposition), kRegOk);
  EXPECT_EQ(disposition, kRegOpenedExistingKey);
  EXPECT_EQ(other_case, created);
  // Keys made along the way exist too.
  ASSERT_EQ(RegCreateKey("Software\\Corvane", &parent, &disposition), kRegOk);
  EXPECT_EQ(disposition, kRegOpenedExistingKey);
  ASSERT_EQ(RegOpenKey("software\\CORVANE\\common", &opened), kRegOk);
  EXPECT_EQ(opened, created);
  EXPECT_EQ(RegOpenKey("Software\\Corvane\\Mailboxes", &opened), kRegNotFound);
  EXPECT_EQ(RegOpenKey("Nothing\\Common", &opened), kRegNotFound);
}

// A second write under a differently cased name replaces the first value, which the count of 1
// shows.
TEST_F(RegistryTest, OnlyAsciiLettersIgnoreCase) {
  RegKey key = Create("Keys");
  SetText(key, "UseCCFields", "on");
  EXPECT_EQ(ReadText(key, "usecCFIELDS"), "on");
  SetText(key, "USECCFIELDS", "off");  // the same value
  uint32_t values = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, &values), kRegOk);
  EXPECT_EQ(values, 1u);
  // Cyrillic capital and small A of the console code page are different names.
  Create("Keys\\\x80");
  Create("Keys\\\xA0");
  EXPECT_EQ(Subkeys(key).size(), 2u);
}

// The order is case-insensitive, and only direct subkeys are listed.
TEST_F(RegistryTest, SubkeysComeInCaseInsensitiveOrder) {
  RegKey key = Create("Mailboxes");
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "_under"}) {
    Create((std::string("Mailboxes\\") + name).c_str());
  }
  Create("Mailboxes\\beta\\inner");  // not a direct subkey
  // Folded to lower case, "_" (0x5F) sorts before the letters.
  EXPECT_EQ(Subkeys(key), (std::vector<std::string>{"_under", "Alpha", "ALPHA2", "beta", "gamma"}));
}

TEST_F(RegistryTest, ValueNamesComeInCaseInsensitiveOrder) {
  RegKey key = Create("Common");
  const uint32_t one = 1;
  // Each value is a 4-byte DWORD.
  for (const char* name : {"Timeout", "columns", "Extension"}) RegSetValue(key, name, kRegDword, &one, 4);
  std::vector<std::string> names;
  char name[16];
  uint32_t size = sizeof name;
  // size is reset after each step because every call rewrites it.
  for (uint32_t i = 0; RegEnumValue(key, i, name, &size) == kRegOk; ++i, size = sizeof name) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"columns", "Extension", "Timeout"}));
  size = 4;  // "columns" needs 8 bytes with its NUL
  EXPECT_EQ(RegEnumValue(key, 0, name, &size), kRegMoreData);
  // When the name does not fit, size reports the name length without its NUL.
  EXPECT_EQ(size, 7u);
  size = sizeof name;
  EXPECT_EQ(RegEnumValue(key, 3, name, &size), kRegNoMoreItems);
}

// The capacity must cover the name plus its NUL: 6 works for "abcde" and 5 does not. size reports
// 5 every time, and a failed call leaves the buffer untouched.
TEST_F(RegistryTest, AnEnumeratedNameMustFitWithItsNul) {
  RegKey key = Create("Mailboxes");
  Create("Mailboxes\\abcde");
  struct Case {
    uint32_t capacity;
    int result;
  } cases[] = {{6, kRegOk}, {5, kRegMoreData}, {1, kRegMoreData}};
  for (const Case& c : cases) {
    char name[8];
    std::memset(name, '#', sizeof name);
    uint32_t size = c.capacity;
    EXPECT_EQ(RegEnumKey(key, 0, name, &size), c.result) << c.capacity;
    EXPECT_EQ(size, 5u);
    if (c.result == kRegOk) EXPECT_STREQ(name, "abcde");
    else EXPECT_EQ(std::string(name, sizeof name), std::string(sizeof name, '#'));
  }
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndLength) {
  RegKey key = Create("Values");
  const uint32_t dword = 0xFFFFFFFE;
  struct Case {
    const char* name;
    uint32_t type;
    std::string bytes;
  } cases[] = {
      {"Text", kRegSz, std::string("koi8-r\0", 7)},
      {"Empty", kRegSz, std::string("\0", 1)},
      {"Number", kRegDword, std::string(reinterpret_cast<const char*>(&dword), 4)},
      {"Binary", kRegBinary, std::string("\0\x01\xFF\0x", 5)},
      {"Nothing", kRegBinary, std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RegSetValue(key, c.name, c.type, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), kRegOk);
    const uint32_t length = static_cast<uint32_t>(c.bytes.size());

    uint32_t type = 0, size = 0;
    ASSERT_EQ(RegQueryValue(key, c.name, &type, nullptr, &size), kRegOk);  // the length only
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, length);

    // The spare '#' past the stored length must survive the read.
    std::string exact(length + 1, '#');
    size = length;
    ASSERT_EQ(RegQueryValue(key, c.name, &type, exact.data(), &size), kRegOk);
    EXPECT_EQ(exact, c.bytes + "#");  // nothing written past the stored length

    // A value of zero length has no shorter buffer to try.
    if (length == 0) continue;
    std::string short_buffer(length, '#');
    // One byte short gives kRegMoreData, sets size to the needed length and writes nothing.
    size = length - 1;
    EXPECT_EQ(RegQueryValue(key, c.name, &type, short_buffer.data(), &size), kRegMoreData);
    EXPECT_EQ(size, length);
    EXPECT_EQ(short_buffer, std::string(length, '#'));
  }
}

TEST_F(RegistryTest, AValueTakesTheTypeAndLengthOfItsLastWrite) {
  RegKey key = Create("Common");
  SetText(key, "Timeout", "a long text that no number buffer can hold");
  uint32_t number = 7, size = sizeof number, type = 0;
  // The text does not fit in 4 bytes, so number keeps its 7.
  EXPECT_EQ(RegQueryValue(key, "Timeout", &type, &number, &size), kRegMoreData);
  EXPECT_EQ(number, 7u);
  const uint32_t sixty = 60;
  // The new write replaces both the type and the length.
  ASSERT_EQ(RegSetValue(key, "Timeout", kRegDword, &sixty, sizeof sixty), kRegOk);
  size = sizeof number;
  ASSERT_EQ(RegQueryValue(key, "Timeout", &type, &number, &size), kRegOk);
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(number, 60u);
}

TEST_F(RegistryTest, MissingValuesAndBadHandles) {
  RegKey key = Create("Common");
  char buffer[8];
  uint32_t size = sizeof buffer;
  EXPECT_EQ(RegQueryValue(key, "Absent", nullptr, buffer, &size), kRegNotFound);
  EXPECT_EQ(RegDeleteValue(key, "Absent"), kRegNotFound);
  SetText(key, "Present", "x");
  // Deletion finds the value regardless of ASCII case.
  EXPECT_EQ(RegDeleteValue(key, "PRESENT"), kRegOk);
  EXPECT_EQ(ReadText(key, "Present"), std::nullopt);
  // Handle 0, an unknown handle and a negative handle are all rejected as kRegInvalid.
  EXPECT_EQ(RegQueryValue(0, "Present", nullptr, buffer, &size), kRegInvalid);
  EXPECT_EQ(RegSetValue(key + 1000, "Present", kRegSz, "x", 2), kRegInvalid);
  EXPECT_EQ(RegQueryInfoKey(-5, nullptr, nullptr), kRegInvalid);
}

TEST_F(RegistryTest, QueryInfoCountsDirectSubkeysAndValues) {
  RegKey key = Create("Mailboxes");
  Create("Mailboxes\\one\\deeper");
  Create("Mailboxes\\two");
  SetText(key, "a", "1");
  SetText(key, "b", "2");
  uint32_t subkeys = 0, values = 0;
  ASSERT_EQ(RegQueryInfoKey(key, &subkeys, &values), kRegOk);
  // The key two levels down does not count, so only one and two are counted.
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(values, 2u);
}

TEST_F(RegistryTest, DeleteRemovesOneLeafKeyWithItsValues) {
  RegKey mailbox = Create("Mailboxes\\Home");
  Create("Mailboxes\\Home\\Sub");
  SetText(mailbox, "POPserver", "pop.example.org");

  // A key that still has a subkey is refused and keeps its values. A path under a missing key is
  // kRegNotFound. The empty path names the root, which cannot be deleted.
  EXPECT_EQ(RegDeleteKey("Mailboxes\\Home"), kRegAccessDenied);
  EXPECT_EQ(ReadText(mailbox, "POPserver"), "pop.example.org");
  EXPECT_EQ(RegDeleteKey("Mailboxes\\Nobody"), kRegNotFound);
  EXPECT_EQ(RegDeleteKey("Mailboxes\\Home\\Sub\\Deeper"), kRegNotFound);
  EXPECT_EQ(RegDeleteKey(""), kRegAccessDenied);  // the root itself

  EXPECT_EQ(RegDeleteKey("mailboxes\\home\\sub"), kRegOk);
  EXPECT_EQ(RegDeleteKey("Mailboxes\\Home"), kRegOk);
  RegKey opened = 0;
  EXPECT_EQ(RegOpenKey("Mailboxes\\Home", &opened), kRegNotFound);

  // The old handle fails cleanly and is not given to the key made next.
  EXPECT_EQ(RegSetValue(mailbox, "POPserver", kRegSz, "x", 2), kRegInvalid);
  int disposition = 0;
  RegKey again = 0;
  ASSERT_EQ(RegCreateKey("Mailboxes\\Home", &again, &disposition), kRegOk);
  EXPECT_EQ(disposition, kRegCreatedNewKey);
  // The deleted key's handle is not reused, so the stale handle cannot reach the new key.
  EXPECT_NE(again, mailbox);
  EXPECT_EQ(ReadText(again, "POPserver"), std::nullopt);
  EXPECT_EQ(RegQueryInfoKey(mailbox, nullptr, nullptr), kRegInvalid);
}

// The registry follows the variable at each call. The second file does not see the first file's
// keys, and writing to the second file leaves the first file's value as it was.
TEST_F(RegistryTest, EachFileIsItsOwnTree) {
  SetText(Create("Common"), "Where", "first");
  {
    ScopedEnvironment other("CORVANE_REGISTRY", folder_ / "other.db");
    RegKey key = 0;
    EXPECT_EQ(RegOpenKey("Common", &key), kRegNotFound);
    SetText(Create("Common"), "Where", "second");
  }
  RegKey key = 0;
  ASSERT_EQ(RegOpenKey("Common", &key), kRegOk);
  EXPECT_EQ(ReadText(key, "Where"), "first");
}

TEST_F(RegistryTest, AFileThatIsNoDatabaseFailsCleanly) {
  // A folder cannot be opened as a database, so the calls report kRegFailed instead of creating
  // anything.
  ScopedEnvironment other("CORVANE_REGISTRY", folder_.path());  // a folder
  RegKey key = 0;
  EXPECT_EQ(RegCreateKey("Common", &key, nullptr), kRegFailed);
  EXPECT_EQ(RegOpenKey("Common", &key), kRegFailed);
}

// Several processes write into one tree at once: every write arrives, none fails.
TEST_F(RegistryTest, ProcessesShareTheTreeSafely) {
  // The children inherit the parent's state, including its open connection. The test checks that
  // writes still succeed from every process in that state.
  Create("Shared");  // this process has its connection open when it forks
  constexpr int kProcesses = 3;
  constexpr int kWrites = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        RegKey common = 0, own = 0;
        // Every process creates the same keys too.
        failures += RegCreateKey("Shared\\Common", &common, nullptr) != kRegOk;
        // i % 10 makes each process create ten item keys and then meet them again as existing
        // keys.
        const std::string own_path = "Shared\\Process" + std::to_string(p) + "\\Item" + std::to_string(i % 10);
        failures += RegCreateKey(own_path.c_str(), &own, nullptr) != kRegOk;
        const std::string name = "P" + std::to_string(p) + "V" + std::to_string(i);
        const uint32_t value = static_cast<uint32_t>(i);
        failures += RegSetValue(common, name.c_str(), kRegDword, &value, sizeof value) != kRegOk;
        uint32_t subkeys = 0;
        failures += RegQueryInfoKey(common, &subkeys, nullptr) != kRegOk;
      }
      // The exit code only says whether any call failed.
      _exit(failures > 0 ? 1 : 0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  RegKey shared = 0, common = 0;
  ASSERT_EQ(RegOpenKey("Shared", &shared), kRegOk);
  ASSERT_EQ(RegOpenKey("Shared\\Common", &common), kRegOk);
  uint32_t subkeys = 0, values = 0;
  ASSERT_EQ(RegQueryInfoKey(shared, &subkeys, nullptr), kRegOk);
  // Shared ends with Common plus one Process key per process: 1 + 3 = 4.
  EXPECT_EQ(subkeys, 1u + kProcesses);
  ASSERT_EQ(RegQueryInfoKey(common, nullptr, &values), kRegOk);
  // Names are unique per process and index, so none overwrites another: 3 × 150 = 450 values.
  EXPECT_EQ(values, static_cast<uint32_t>(kProcesses * kWrites));
  uint32_t value = 0, size = sizeof value;
  // The lower-case name also checks case-insensitive lookup on the last value process 2 wrote.
  ASSERT_EQ(RegQueryValue(common, "p2v149", nullptr, &value, &size), kRegOk);
  EXPECT_EQ(value, 149u);
}

}  // namespace
}  // namespace platform
