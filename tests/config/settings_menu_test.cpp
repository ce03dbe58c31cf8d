/*
 * Tests the plugin's settings menu and its character-set page through PluginHarness, which queues
 * menu and dialog answers and records each UI call the plugin makes to the host. The two helpers
 * below put values into the Common registry key and read them back, so each test can see what a
 * page stores on OK and what it leaves alone on cancel. The character-set page is run directly
 * with a fresh CharsetTable. Its results are checked both in the registry and in the plugin-wide
 * DefaultCharset and DefaultOutCharset strings.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/config/charset_page.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;

// Writes a string value under the Common key of the current user, which is where the pages read
// and write their settings.
void StoreCommon(const char* name, const char* text) {
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", name, text);
}

// Reads back a Common string. The default "<missing>" tells a value that was never written apart
// from one stored empty, and the 200-byte buffer is large enough for any name the pages keep.
std::string StoredCommon(const char* name) {
  char text[200];
  ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", name, text, "<missing>", sizeof(text));
  return text;
}

TEST(SettingsMenuTest, ConfigureRunsTheChosenPagesAndReopensOnTheLastOne) {
  PluginHarness harness;
  // Answers are used in order: menu item 2 opens a page whose dialog is answered 14, item 3 opens
  // one whose dialog gets -1, and the final -1 closes the menu.
  harness.ui.AnswerMenu(2);
  harness.ui.AnswerDialog(14);  // the connection page, cancelled
  harness.ui.AnswerMenu(3);
  harness.ui.AnswerDialog(-1);  // the character-set page, Esc
  harness.ui.AnswerMenu(-1);
  EXPECT_EQ(harness.host.Configure(0), FALSE);

  // Three menus are shown: one before each choice and one after the last page. Their Selected
  // flags 0, 2 and 3 show the menu reopening on the item chosen last.
  auto menus = harness.ui.Calls(host::UiCall::kMenu);
  ASSERT_EQ(menus.size(), 3u);
  const std::vector<std::string> texts = {harness.Msg(218), harness.Msg(219), harness.Msg(220),
                                          harness.Msg(221), harness.Msg(250), harness.Msg(222)};
  const int selected[] = {0, 2, 3};
  for (size_t i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(menus[i]->texts, texts);
    EXPECT_EQ(menus[i]->title, harness.Msg(111));
    EXPECT_EQ(menus[i]->help, "PluginSettings");
    EXPECT_EQ(menus[i]->flags, static_cast<uint32_t>(FMENU_AUTOHIGHLIGHT));
    EXPECT_TRUE(menus[i]->break_keys.empty());
    for (int item = 0; item < 6; ++item) {
      EXPECT_EQ(menus[i]->menu_items[item].Selected, item == selected[i] ? 1 : 0) << i << " " << item;
    }
  }
  // The two dialogs are told apart by their item counts: 15 for the connection page and 23 for the
  // character-set page. unanswered() at zero means every queued answer was used.
  auto dialogs = harness.ui.Calls(host::UiCall::kDialog);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0]->items.size(), 15u);
  EXPECT_EQ(dialogs[1]->items.size(), 23u);
  EXPECT_EQ(harness.ui.unanswered(), 0);
}

TEST(SettingsMenuTest, OtherConfigurationItemsShowNothing) {
  PluginHarness harness;
  // Only configuration item 0 opens the settings menu, so item 1 returns FALSE without any UI
  // call.
  EXPECT_EQ(harness.host.Configure(1), FALSE);
  EXPECT_TRUE(harness.ui.calls.empty());
}

TEST(CharsetPageTest, StoredNamesSelectTheirButtonsAndOkStoresTheCanonicalNames) {
  struct Case {
    const char* incoming;
    const char* outgoing;
    int in_item;  // 3 none, 4 koi8-r, 5 Windows-1251, 6 other
    const char* in_other;
    int out_item;  // 8 koi8-r, 9 Windows-1251, 10 other
    const char* out_other;
    const char* in_written;
    const char* out_written;
  } cases[] = {
      {"KOI8-R", "", 4, "", 10, "", "koi8-r", ""},
      {"", "WINDOWS-1251", 3, "", 9, "", "", "Windows-1251"},
      {"windows-1251", "Koi8-r", 5, "", 8, "", "Windows-1251", "koi8-r"},
      {"iso-8859-5", "utf-8", 6, "iso-8859-5", 10, "utf-8", "iso-8859-5", "utf-8"},
  };
  // Each case uses a fresh harness so that stored names and globals cannot leak between cases. A
  // name matching koi8-r or Windows-1251 in any letter case selects its button and is written back
  // in the canonical spelling. An empty incoming name selects button 3, an empty outgoing one
  // selects the other button 10 with empty text, and any other name goes into text item 7 or 11.
  for (const Case& c : cases) {
    PluginHarness harness;
    StoreCommon("DefaultCharset", c.incoming);
    StoreCommon("DefaultOutCharset", c.outgoing);
    harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
      EXPECT_EQ(count, 23);
      for (int item : {3, 4, 5, 6, 8, 9, 10}) {
        EXPECT_EQ(items[item].Param.Selected, item == c.in_item || item == c.out_item ? 1 : 0)
            << c.incoming << "/" << c.outgoing << " item " << item;
      }
      EXPECT_STREQ(items[7].Data, c.in_other);
      EXPECT_STREQ(items[11].Data, c.out_other);
      // 21 is the OK button of this dialog, so returning it confirms the page.
      return 21;
    });
    std::unique_ptr<CharsetTable> charsets = CreateCharsetTable();
    CharsetPage(charsets.get(), harness.Msg(221).c_str());
    EXPECT_EQ(StoredCommon("DefaultCharset"), c.in_written);
    EXPECT_EQ(StoredCommon("DefaultOutCharset"), c.out_written);
    EXPECT_STREQ(DefaultCharset, c.in_written);
    EXPECT_STREQ(DefaultOutCharset, c.out_written);
    // The character-set dialog is 69 wide and 18 high.
    EXPECT_EQ(harness.ui.calls.at(0).width, 69);
    EXPECT_EQ(harness.ui.calls.at(0).height, 18);
  }
}

TEST(CharsetPageTest, UserSetsAreShownAndStoredCutToTheirCapacities) {
  PluginHarness harness;
  StoreCommon("Charset1", "iso-8859-5");
  StoreCommon("Table1", "ISO-8859-5");
  StoreCommon("Table3", "CP-1252");
  // Charset names are cut to 19 characters and table names to 99, so a 30-character name and a
  // 120-character prefix exercise both limits.
  std::string long_name(30, 'n');
  std::string long_prefix(120, 'P');
  harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
    // Items 14, 16, 17, 18 and 20 show the stored Charset1, Table1, Charset2, Table2 and Table3;
    // the unset Charset2 shows empty.
    EXPECT_STREQ(items[14].Data, "iso-8859-5");
    EXPECT_STREQ(items[16].Data, "ISO-8859-5");
    EXPECT_STREQ(items[17].Data, "");
    EXPECT_STREQ(items[20].Data, "CP-1252");
    host::SetItemText(items, 17, long_name);
    host::SetItemText(items, 18, long_prefix);
    host::SetItemText(items, 14, "");
    // Radio 6 with the long name in item 7 makes the incoming default that name, cut like the user
    // sets. Radio 10 with an empty item 11 stores an empty outgoing default.
    host::SelectRadio(items, count, 6);
    host::SetItemText(items, 7, long_name);
    host::SelectRadio(items, count, 10);
    host::SetItemText(items, 11, "");
    return 21;
  });
  std::unique_ptr<CharsetTable> charsets = CreateCharsetTable();
  CharsetPage(charsets.get(), harness.Msg(221).c_str());
  // Clearing Charset1 stores it empty but keeps its table, and Charset3, which was never stored,
  // is written empty.
  EXPECT_EQ(StoredCommon("Charset1"), "");
  EXPECT_EQ(StoredCommon("Table1"), "ISO-8859-5");
  EXPECT_EQ(StoredCommon("Charset2"), long_name.substr(0, 19));
  EXPECT_EQ(StoredCommon("Table2"), long_prefix.substr(0, 99));
  EXPECT_EQ(StoredCommon("Charset3"), "");
  EXPECT_EQ(StoredCommon("Table3"), "CP-1252");
  EXPECT_EQ(StoredCommon("DefaultCharset"), long_name.substr(0, 19));
  EXPECT_EQ(StoredCommon("DefaultOutCharset"), "");
  // After OK, entry 5 of the table takes the cut Charset2 name.
  EXPECT_EQ(std::string(charsets->Entries[5].Name), long_name.substr(0, 19));
}

TEST(CharsetPageTest, CancelledPageStillReloadsTheDefaultsAndWritesNothing) {
  // The harness is not started yet, so the registry can be filled before the start-up read.
  PluginHarness harness({.start = false});
  // A name too long for the start-up read, stored before the plugin starts.
  WriteString(HKEY_CURRENT_USER_ROOT, "Software\\Corvane\\Plugins\\Corvane\\Common", "", "DefaultCharset",
              "a-name-of-twenty-chars");
  harness.Start();
  // The start-up read does not take the too-long name and leaves DefaultCharset at koi8-r.
  EXPECT_STREQ(DefaultCharset, "koi8-r");
  StoreCommon("DefaultCharset", "cp866");
  StoreCommon("Charset2", "x-mac");
  // Radio 4 is picked, but 22 closes the page without OK.
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    host::SelectRadio(items, count, 4);
    return 22;
  });
  std::unique_ptr<CharsetTable> charsets = CreateCharsetTable();
  CharsetPage(charsets.get(), harness.Msg(221).c_str());
  // Even when cancelled, the page reloads DefaultCharset and the user set from values stored after
  // start-up. It writes nothing, though, so DefaultOutCharset is still missing.
  EXPECT_STREQ(DefaultCharset, "cp866");
  EXPECT_STREQ(charsets->Entries[5].Name, "x-mac");
  EXPECT_EQ(StoredCommon("DefaultCharset"), "cp866");
  EXPECT_EQ(StoredCommon("DefaultOutCharset"), "<missing>");
}

}  // namespace
}  // namespace corvane
