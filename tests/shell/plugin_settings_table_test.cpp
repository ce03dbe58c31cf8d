// The table of plugin-wide settings: each value named once, defaults inside their
// ranges, texts that fit their variables, and one routine that reads and writes them.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;

// Walks the whole table once. Every name must be unique and found by its own name. A text default
// must leave room for its NUL in ReadSize, and a number default must lie within Min..Max.
TEST(PluginSettingsTableTest, EveryValueOnceWithItsDefaultInRange) {
  size_t count = 0;
  const PluginSetting* settings = PluginSettings(&count);
  ASSERT_EQ(count, 29u);
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    const PluginSetting& s = settings[i];
    EXPECT_TRUE(names.insert(s.Name).second) << s.Name;
    EXPECT_EQ(FindPluginSetting(s.Name), &s);
    if (s.Type == SettingType::kText) {
      ASSERT_NE(s.DefaultText, nullptr) << s.Name;
      EXPECT_LT(std::strlen(s.DefaultText), s.ReadSize) << s.Name;
      EXPECT_GT(s.ReadSize, 0u) << s.Name;
    } else {
      EXPECT_LE(s.Min, s.DefaultNumber) << s.Name;
      EXPECT_LE(s.DefaultNumber, s.Max) << s.Name;
    }
  }
  EXPECT_EQ(FindPluginSetting("NoSuchValue"), nullptr);
  // An unknown name is refused by both the single read and the single write.
  EXPECT_FALSE(ReadPluginSetting("NoSuchValue"));
  EXPECT_FALSE(WritePluginSetting("NoSuchValue"));
}

TEST(PluginSettingsTableTest, WrittenAndReadBackByName) {
  PluginHarness harness;
  // The globals are set, written, overwritten, then restored by the full start-up read, which
  // proves the values came back from the store.
  UseCCFields = 1;
  CopyText(SaveDir, "/tmp/sent");
  Timeout.store(17);
  EXPECT_TRUE(WritePluginSetting("UseCCFields"));
  EXPECT_TRUE(WritePluginSetting("SaveDir"));
  EXPECT_TRUE(WritePluginSetting("Timeout"));
  UseCCFields = 0;
  SaveDir[0] = '\0';
  Timeout.store(1);
  ReadPluginSettings();
  EXPECT_EQ(UseCCFields, 1);
  EXPECT_STREQ(SaveDir, "/tmp/sent");
  EXPECT_EQ(Timeout.load(), 17);
  int stored = 0;
  // Reads the raw value at CommonPath with the store's own reader, independent of the settings
  // table.
  ReadInt(HKEY_CURRENT_USER_ROOT, CommonPath, "", "UseCCFields", &stored, -1);
  EXPECT_EQ(stored, 1) << "the registry value keeps its name";
}

// The start-up read takes the extension through 4 bytes, the files page through 19.
TEST(PluginSettingsTableTest, TheFilesPageReadsALongerExtension) {
  PluginHarness harness;
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "Extension", "LETTER");
  ReadPluginSettings();
  // "LETTER" needs 7 bytes with its NUL, more than the start-up read offers, so the default stays.
  EXPECT_STREQ(Extension, "MSG");
  EXPECT_TRUE(ReadPluginSetting("Extension"));
  EXPECT_STREQ(Extension, "LETTER");
}

}  // namespace
}  // namespace corvane
