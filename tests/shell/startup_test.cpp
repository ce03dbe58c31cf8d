// Start-up: the copy of the record, the paths beside the library and the plugin-wide
// settings read with their defaults.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::HarnessOptions;
using corvane_test::PluginHarness;

// The Common key under the plugin root that start-up builds, as the path test below confirms.
const char* kCommon = "Software\\Corvane\\Plugins\\Corvane\\Common";

// Each value is copied into the table once the harness has started, so the checks see what
// start-up read from an empty profile.
TEST(StartupTest, FreshProfileReadsEveryDefault) {
  PluginHarness harness;
  struct IntCase {
    const char* name;
    int value;
    int expected;
  } ints[] = {
      {"AddToDisksMenu", AddToDisksMenu, 1}, {"DisksMenuDigit", DisksMenuDigit, 1},
      {"DebugSession", DebugSession, 0},     {"LeadZero", LeadZero, 0},
      {"FullSize", FullSize, 0},             {"Timeout", Timeout.load(), 60},
      {"QuickViewLines", QuickViewLines, 0}, {"QuickViewBytes", QuickViewBytes, 0},
      {"UseCCFields", UseCCFields, 0},       {"SaveMessages", SaveMessages, 0},
      {"SearchHeader", SearchHeader, 0},     {"ResumeDownload", ResumeDownload, 0},
      {"UseMessageDate", UseMessageDate, 0}, {"UseNameFt", UseNameFt, 0},
  };
  for (const IntCase& c : ints) EXPECT_EQ(c.value, c.expected) << c.name;
  struct TextCase {
    const char* name;
    const char* value;
    const char* expected;
  } texts[] = {
      {"Extension", Extension, "MSG"},
      {"Columns", Columns, "N,S,C0,C1,C2"},
      {"Widths", Widths, "10,6,8,6,0"},
      {"DefaultCharset", DefaultCharset, "koi8-r"},
      {"DefaultOutCharset", DefaultOutCharset, "koi8-r"},
      {"SaveDir", SaveDir, ""},
      {"NewMessageScript", NewMessageScript, ""},
      {"ReplyScript", ReplyScript, ""},
      {"NameFormat", NameFormat, ""},
      {"IMAP_Inbox", IMAP_Inbox, "\"INBOX\""},
      {"AdrBookFld", AdrBookFld, "NEC"},
      {"AdrBookDelim", AdrBookDelim, "|"},
      {"AdrBookSort", AdrBookSort, "N"},
  };
  for (const TextCase& c : texts) EXPECT_STREQ(c.value, c.expected) << c.name;
}

// The values are written before start-up. Those that fit their buffers are taken, while
// "AdrBookSort" is too long and keeps its default "N".
TEST(StartupTest, StoredValuesAreReadThroughTheirBuffers) {
  HarnessOptions options;
  options.start = false;
  PluginHarness harness(options);
  const uint32_t root = HKEY_CURRENT_USER_ROOT;
  WriteInt(root, kCommon, "", "Timeout", 15);
  // LeadZero takes 5 as stored; no range check at start-up changes it.
  WriteInt(root, kCommon, "", "LeadZero", 5);
  WriteString(root, kCommon, "", "Columns", "N,C0");
  WriteString(root, kCommon, "", "IMAP_Inbox", "\"INBOX\";\"Lists/*\"");
  WriteString(root, kCommon, "", "AdrBookSort", "EE");  // needs 3 bytes, offered 2
  WriteString(root, kCommon, "", "DefaultCharset", "windows-1251");
  harness.Start();
  EXPECT_EQ(Timeout.load(), 15);
  EXPECT_EQ(LeadZero, 5);
  EXPECT_STREQ(Columns, "N,C0");
  EXPECT_STREQ(IMAP_Inbox, "\"INBOX\";\"Lists/*\"");
  EXPECT_STREQ(AdrBookSort, "N");
  EXPECT_STREQ(DefaultCharset, "windows-1251");
}

TEST(StartupTest, ExtensionOfFourCharactersDoesNotFitAtStart) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {{"TXT", "TXT"}, {"EML", "EML"}, {"MSGS", "MSG"}, {"LONGER", "MSG"}, {"", ""}};
  for (const Case& c : cases) {
    HarnessOptions options;
    options.start = false;
    PluginHarness harness(options);
    WriteString(HKEY_CURRENT_USER_ROOT, kCommon, "", "Extension", c.stored);
    harness.Start();
    EXPECT_STREQ(Extension, c.expected) << c.stored;
  }
}

TEST(StartupTest, RegistryAndFilePathsFollowTheHost) {
  PluginHarness harness;
  EXPECT_STREQ(PluginRootPath, "Software\\Corvane\\Plugins\\Corvane");
  EXPECT_STREQ(MailboxesPath, "Software\\Corvane\\Plugins\\Corvane\\Mailboxes");
  EXPECT_STREQ(CommonPath, "Software\\Corvane\\Plugins\\Corvane\\Common");
  // Each log and the address book sit beside the library, with its extension replaced by the given
  // one.
  EXPECT_EQ(PopLogPath, harness.BesideModule("pop"));
  EXPECT_EQ(SmtpLogPath, harness.BesideModule("out"));
  EXPECT_EQ(ImapLogPath, harness.BesideModule("imap"));
  EXPECT_EQ(AddressBookPath, harness.BesideModule("adr"));
  EXPECT_STREQ(Startup.ModuleName, (harness.module_folder() + "/corvane.so").c_str());
}

// Only a dot in the last path part counts. Dots in ".local" or "mail.d" are left alone, a name
// without a dot gets ".pop" appended, and of several dots only the last is replaced.
TEST(StartupTest, OnlyADotOfTheFileNameStartsTheExtension) {
  struct Case {
    const char* module;
    const char* expected;
  } cases[] = {
      {"/home/u/.local/share/corvane/plugins/corvane.so", "/home/u/.local/share/corvane/plugins/corvane.pop"},
      {"/home/u/.local/plugins/corvane", "/home/u/.local/plugins/corvane.pop"},
      {"/opt/mail.d/corvane.plugin.so", "/opt/mail.d/corvane.plugin.pop"},
      {"corvane.so", "corvane.pop"},
  };
  for (const Case& c : cases) {
    char path[CORVANE_MODULE_NAME_SIZE];
    PathBesideModule(path, sizeof(path), c.module, "pop");
    EXPECT_STREQ(path, c.expected);
  }
}

}  // namespace
}  // namespace corvane
