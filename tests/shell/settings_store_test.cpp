/*
 * Exercises the settings store against a registry file set per test through CORVANE_REGISTRY.
 * ReadString and ReadInt return 1 when a usable value was found. Otherwise they return 0 and hand
 * back the caller's default. Reading never creates keys, while a write creates every missing key
 * along its path. The remaining tests cover the buffer limits for text, values of the wrong type
 * or length, numbers stored as digits, refused deletes and two processes writing at once.
 */
#include "plugin/shell/settings_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

const uint32_t kRoot = HKEY_CURRENT_USER_ROOT;
const char* kBase = "Software\\Test\\Corvane\\Common";

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Each test points the store at a fresh file in its own temporary folder, so every test starts
  // from an empty profile.
  void SetUp() override { setenv("CORVANE_REGISTRY", dir_.File("registry.db").c_str(), 1); }
  corvane_test::TempDir dir_;
};

TEST_F(SettingsStoreTest, FreshProfileGivesDefaultsAndWritesNothing) {
  // Both outputs start with other contents to show the default is written into them when nothing
  // is found.
  char text[20] = "garbage";
  int number = -5;
  EXPECT_EQ(ReadString(kRoot, kBase, "", "Extension", text, "MSG", sizeof(text)), 0);
  EXPECT_STREQ(text, "MSG");
  EXPECT_EQ(ReadInt(kRoot, kBase, "", "Timeout", &number, 60), 0);
  EXPECT_EQ(number, 60);
  platform::RegKey key = 0;
  // Even the first level of the path is absent, so the failed reads created nothing.
  EXPECT_EQ(platform::RegOpenKey("Software\\Test", &key), platform::kRegNotFound);

  // One write creates the whole chain of keys, after which the read finds the value and returns 1.
  WriteInt(kRoot, kBase, "", "Timeout", 30);
  EXPECT_EQ(platform::RegOpenKey("Software\\Test\\Corvane\\Common", &key), platform::kRegOk);
  platform::RegCloseKey(key);
  EXPECT_EQ(ReadInt(kRoot, kBase, "", "Timeout", &number, 60), 1);
  EXPECT_EQ(number, 30);
}

TEST_F(SettingsStoreTest, SubPathIsJoinedWithOneBackslashAndEmptyMeansTheBase) {
  char path[kKeyPathSize];
  JoinKeyPath(path, "A\\B", "");
  EXPECT_STREQ(path, "A\\B");
  JoinKeyPath(path, "A\\B", "Box");
  EXPECT_STREQ(path, "A\\B\\Box");

  // A value written with a sub-path reads back through the joined path given as the base with an
  // empty sub-path.
  WriteString(kRoot, "Root\\Mailboxes", "Home", "EMail", "me@example.org");
  char text[80];
  EXPECT_EQ(ReadString(kRoot, "Root\\Mailboxes\\Home", "", "EMail", text, "", sizeof(text)), 1);
  EXPECT_STREQ(text, "me@example.org");
}

TEST_F(SettingsStoreTest, TextMustFitTheBufferWithItsTerminator) {
  struct Case {
    const char* stored;
    size_t buffer;
    const char* expected;
  } cases[] = {
      {"MSG", 4, "MSG"},      // three characters and the NUL: an exact fit
      {"MSGS", 4, "DEF"},     // one byte more: the default
      {"", 4, ""},            // an empty text is a text
      {"MSGS", 19, "MSGS"},   // the same value through a larger buffer
  };
  // The buffer is filled with 'x' so that text[buffer] shows whether anything was written past the
  // size the store was given. "MSGS" through 4 bytes needs 5 with its NUL and gives the default.
  for (const Case& c : cases) {
    WriteString(kRoot, kBase, "", "Extension", c.stored);
    char text[32];
    std::memset(text, 'x', sizeof(text));
    ReadString(kRoot, kBase, "", "Extension", text, "DEF", c.buffer);
    EXPECT_STREQ(text, c.expected) << c.stored << " through " << c.buffer;
    EXPECT_EQ(text[c.buffer], 'x') << "wrote past the buffer";
  }
}

TEST_F(SettingsStoreTest, ValueOfAnotherTypeOrLengthFallsBackToTheDefault) {
  platform::RegKey key = 0;
  ASSERT_EQ(platform::RegCreateKey(kBase, &key, nullptr), platform::kRegOk);
  uint16_t short_number = 7;
  // Two bytes stored under the dword type are not a valid length for an int.
  platform::RegSetValue(key, "LeadZero", platform::kRegDword, &short_number, sizeof(short_number));
  int32_t number = 1234;
  platform::RegSetValue(key, "Columns", platform::kRegDword, &number, sizeof(number));
  const char unterminated[3] = {'a', 'b', 'c'};
  platform::RegSetValue(key, "SaveDir", platform::kRegSz, unterminated, sizeof(unterminated));
  platform::RegCloseKey(key);

  int value = 0;
  // A two-byte dword is refused: the result is 0 and the value is the default 0.
  EXPECT_EQ(ReadInt(kRoot, kBase, "", "LeadZero", &value, 0), 0);
  EXPECT_EQ(value, 0);
  char text[8];
  // A dword read as text is refused, and the text default is copied.
  EXPECT_EQ(ReadString(kRoot, kBase, "", "Columns", text, "N,S", sizeof(text)), 0);
  EXPECT_STREQ(text, "N,S");
  // Stored text without its NUL still ends inside the buffer.
  char exact[4];
  EXPECT_EQ(ReadString(kRoot, kBase, "", "SaveDir", exact, "", sizeof(exact)), 1);
  EXPECT_STREQ(exact, "abc");
}

// A text value of decimal digits is parsed as the int. An optional minus sign comes first, and an
// optional NUL comes last. Anything outside the int range, an empty text, a lone sign, a leading
// blank, a trailing letter or an inner NUL gives 0 and the default 60, overwriting the -1 set
// before the read.
TEST_F(SettingsStoreTest, DigitsStoredAsTextReadAsTheNumber) {
  struct Case {
    std::string stored;  // the value's bytes, as `corvane reg set` or another tool wrote them
    int found;
    int value;
  } cases[] = {
      {std::string("30", 3), 1, 30},
      {"30", 1, 30},  // without its NUL
      {std::string("-2", 3), 1, -2},
      {std::string("2147483647", 11), 1, 2147483647},
      {std::string("2147483648", 11), 0, 60},
      {std::string("99999999999999999999", 21), 0, 60},
      {std::string("", 1), 0, 60},
      {std::string("-", 2), 0, 60},
      {std::string(" 30", 4), 0, 60},
      {std::string("30s", 4), 0, 60},
      {std::string("3\0" "0", 4), 0, 60},
  };
  for (const Case& c : cases) {
    platform::RegKey key = 0;
    ASSERT_EQ(platform::RegCreateKey(kBase, &key, nullptr), platform::kRegOk);
    platform::RegSetValue(key, "Timeout", platform::kRegSz, c.stored.data(), static_cast<uint32_t>(c.stored.size()));
    platform::RegCloseKey(key);
    int value = -1;
    EXPECT_EQ(ReadInt(kRoot, kBase, "", "Timeout", &value, 60), c.found) << c.stored;
    EXPECT_EQ(value, c.value) << c.stored;
  }
}

// DeleteKey returns nonzero when it refuses and 0 when it deletes. Neither a missing key nor a key
// with subkeys removes anything.
TEST_F(SettingsStoreTest, DeletingAMissingKeyChangesNothing) {
  WriteInt(kRoot, "Root\\Mailboxes", "Kept", "Type", 1);
  EXPECT_NE(DeleteKey(kRoot, "Root\\Mailboxes", "Missing"), 0);
  // A key with subkeys is refused and stays.
  EXPECT_NE(DeleteKey(kRoot, "Root", "Mailboxes"), 0);
  int type = 0;
  EXPECT_EQ(ReadInt(kRoot, "Root\\Mailboxes", "Kept", "Type", &type, 0), 1);
  EXPECT_EQ(DeleteKey(kRoot, "Root\\Mailboxes", "Kept"), 0);
  // After the delete the value is gone, so the read returns 0.
  EXPECT_EQ(ReadInt(kRoot, "Root\\Mailboxes", "Kept", "Type", &type, 0), 0);
}

TEST_F(SettingsStoreTest, TwoProcessesWritingTheSameTreeLoseNothing) {
  const int kWrites = 40;
  // Parent and child both write 40 subkeys and 40 values into the same file at the same time.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  bool in_child = child == 0;
  const char* prefix = in_child ? "child" : "parent";
  for (int i = 0; i < kWrites; ++i) {
    std::string name = std::string(prefix) + std::to_string(i);
    WriteInt(kRoot, "Root\\Mailboxes", name.c_str(), "Type", i);
    WriteString(kRoot, kBase, "", name.c_str(), prefix);
  }
  // The child leaves with _exit so it does not return into the test framework and run the rest of
  // the test a second time.
  if (in_child) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // The parent then finds all 80 subkeys and all 80 values, each with the number or text its
  // writer stored.
  for (const char* who : {"child", "parent"}) {
    for (int i = 0; i < kWrites; ++i) {
      std::string name = std::string(who) + std::to_string(i);
      int value = -1;
      char text[16];
      EXPECT_EQ(ReadInt(kRoot, "Root\\Mailboxes", name.c_str(), "Type", &value, -1), 1) << name;
      EXPECT_EQ(value, i);
      EXPECT_EQ(ReadString(kRoot, kBase, "", name.c_str(), text, "", sizeof(text)), 1) << name;
      EXPECT_STREQ(text, who);
    }
  }
}

}  // namespace
}  // namespace corvane
