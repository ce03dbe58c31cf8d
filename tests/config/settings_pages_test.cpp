/*
 * Drives the panel, files, connection, compose and address-book settings pages through
 * PluginHarness. Each test checks that a page shows what the Common registry key holds, writes
 * what the user leaves on OK, and only re-reads on cancel. Pages() describes each table-driven
 * page: its run function, menu message, the item indexes of its OK and Cancel buttons, its size,
 * its item count and one Field per value. This lets the two table tests loop over every page with
 * the same steps. StoreCommon and StoredCommon pick string or integer registry calls by the
 * field's Kind, and each Field's memory lambda reads the plugin-wide variable so both copies can
 * be compared with the expected text.
 */
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/config/address_book_page.h"
#include "plugin/config/compose_page.h"
#include "plugin/config/connection_page.h"
#include "plugin/config/files_page.h"
#include "plugin/config/panel_page.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;

// A check box is shown through Param.Selected and stored as an integer, like a number; only kText
// values are stored as strings.
enum Kind { kCheck, kNumber, kText };

// One value of a page: how it is stored, shown, typed over and written back.
struct Field {
  const char* name;
  int item;
  Kind kind;
  const char* stored;   // put into the registry before the page opens
  const char* shown;    // the item's text, or "0"/"1" for a check box
  const char* typed;    // what the user leaves in the item
  const char* written;  // what the registry holds after OK
  std::function<std::string()> memory;  // the plugin-wide variable, as text
};

// run takes the menu item text, which ends up lowercased in the dialog title. ok and cancel are
// the item indexes the dialog answer returns.
struct Page {
  const char* name;
  void (*run)(const char*);
  int menu_message;
  int ok, cancel, width, height, item_count;
  std::vector<Field> fields;
};

std::string Number(int value) { return std::to_string(value); }

// A 120-character name format, and its first 99 characters, which is the most the files page
// keeps.
const std::string kLongFormat(120, 'f');
const std::string kLongFormatKept(99, 'f');

// Field item numbers are dialog item indexes and must match each page's layout. The written value
// differs from typed only where the page changes it: LeadZero typed as x is written 0, Extension
// is cut to 19 characters and NameFormat to 99.
std::vector<Page> Pages() {
  return {
      {"panel", PanelPage, 218, 12, 13, 69, 17, 14,
       {
           {"AddToDisksMenu", 4, kCheck, "0", "0", "1", "1", [] { return Number(AddToDisksMenu); }},
           {"DisksMenuDigit", 6, kNumber, "3", "3", "7", "7", [] { return Number(DisksMenuDigit); }},
           {"Columns", 8, kText, "N,C0", "N,C0", "N,S,C2", "N,S,C2", [] { return std::string(Columns); }},
           {"Widths", 10, kText, "10,0", "10,0", "5,5,0", "5,5,0", [] { return std::string(Widths); }},
           {"FullSize", 11, kCheck, "1", "1", "0", "0", [] { return Number(FullSize); }},
       }},
      {"files", FilesPage, 219, 12, 13, 69, 17, 14,
       {
           {"LeadZero", 2, kNumber, "4", "4", "x", "0", [] { return Number(LeadZero); }},
           // Longer than the start-up read takes, and cut to 19 characters on OK.
           {"Extension", 4, kText, "eml.txt", "eml.txt", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs",
            [] { return std::string(Extension); }},
           {"UseNameFt", 5, kCheck, "1", "1", "1", "1", [] { return Number(UseNameFt); }},
           {"NameFormat", 7, kText, "%n", "%n", kLongFormat.c_str(), kLongFormatKept.c_str(),
            [] { return std::string(NameFormat); }},
           {"SaveMessages", 8, kCheck, "0", "0", "1", "1", [] { return Number(SaveMessages); }},
           {"SaveDir", 10, kText, "/tmp/sent", "/tmp/sent", "/home/ann/sent", "/home/ann/sent",
            [] { return std::string(SaveDir); }},
           {"UseMessageDate", 11, kCheck, "1", "1", "0", "0", [] { return Number(UseMessageDate); }},
       }},
      {"connection", ConnectionPage, 220, 13, 14, 69, 15, 15,
       {
           {"Timeout", 2, kNumber, "30", "30", "0", "0", [] { return Number(Timeout.load()); }},
           {"QuickViewLines", 5, kNumber, "20", "20", "50", "50", [] { return Number(QuickViewLines); }},
           {"QuickViewBytes", 7, kNumber, "0", "0", "4096", "4096", [] { return Number(QuickViewBytes); }},
           {"ResumeDownload", 9, kCheck, "1", "1", "1", "1", [] { return Number(ResumeDownload); }},
           {"DebugSession", 10, kCheck, "0", "0", "1", "1", [] { return Number(DebugSession); }},
           {"IMAP_Inbox", 12, kText, "\"INBOX\";\"Lists/*\"", "\"INBOX\";\"Lists/*\"", "*", "*",
            [] { return std::string(IMAP_Inbox); }},
       }},
      {"compose", ComposePage, 222, 8, 9, 69, 13, 10,
       {
           {"UseCCFields", 1, kCheck, "1", "1", "0", "0", [] { return Number(UseCCFields); }},
           {"SearchHeader", 2, kCheck, "0", "0", "1", "1", [] { return Number(SearchHeader); }},
           {"NewMessageScript", 5, kText, "new.scr", "new.scr", "/home/ann/new.scr", "/home/ann/new.scr",
            [] { return std::string(NewMessageScript); }},
           {"ReplyScript", 7, kText, "", "", "reply.scr", "reply.scr", [] { return std::string(ReplyScript); }},
       }},
  };
}

// Numbers and check boxes go through std::stoi, so their stored text must be a decimal integer
// such as "0" or "8".
void StoreCommon(const Field& field, const char* value) {
  if (field.kind == kText) {
    WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", field.name, value);
  } else {
    WriteInt(HKEY_CURRENT_USER_ROOT, CommonPath, "", field.name, std::stoi(value));
  }
}

// Missing values read as "<missing>" or -999, so a value that was never written cannot pass for an
// expected one. The 600-byte buffer holds the 120-character format without cutting it.
std::string StoredCommon(const Field& field) {
  if (field.kind == kText) {
    char text[600];
    ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", field.name, text, "<missing>", sizeof(text));
    return text;
  }
  int value = -999;
  ReadInt(HKEY_CURRENT_USER_ROOT, CommonPath, "", field.name, &value, -999);
  return Number(value);
}

// Check boxes compare as "0" or "1", matching how Field gives their shown and typed values.
std::string Shown(const FarDialogItem& item, Kind kind) {
  return kind == kCheck ? Number(item.Param.Selected) : std::string(item.Data);
}

std::string Lower(std::string text) {
  // The cast through unsigned char keeps bytes above 127 valid input for std::tolower.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST(SettingsPagesTest, PageShowsStoredValuesAndWritesEveryValueOnOk) {
  for (const Page& page : Pages()) {
    // A fresh harness for each page keeps one page's stored values and globals out of the next.
    PluginHarness harness;
    for (const Field& field : page.fields) StoreCommon(field, field.stored);
    std::string item_text = harness.Msg(page.menu_message);
    harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
      EXPECT_EQ(count, page.item_count) << page.name;
      for (const Field& field : page.fields) {
        EXPECT_EQ(Shown(items[field.item], field.kind), field.shown) << page.name << " " << field.name;
        if (field.kind == kCheck) {
          // For a check box only the first character of typed matters: "1" checks it, and anything
          // else clears it.
          host::SetItemChecked(items, field.item, field.typed[0] == '1');
        } else {
          host::SetItemText(items, field.item, field.typed);
        }
      }
      // Returning the OK index closes the dialog as if OK were pressed.
      return page.ok;
    });
    page.run(item_text.c_str());

    const host::UiCall& dialog = harness.ui.calls.at(0);
    // The dialog's first text is its title: message 111, a colon and a space, then the lowercased
    // menu item text.
    EXPECT_EQ(dialog.texts[0], harness.Msg(111) + ": " + Lower(item_text)) << page.name;
    EXPECT_EQ(dialog.width, page.width) << page.name;
    EXPECT_EQ(dialog.height, page.height) << page.name;
    EXPECT_EQ(dialog.help, "PluginSettings") << page.name;
    // The OK item must be the dialog's default button.
    EXPECT_EQ(dialog.items[page.ok].DefaultButton, 1) << page.name;
    // Each value is checked both in the registry and in memory, so a page that updates only one of
    // them fails.
    for (const Field& field : page.fields) {
      EXPECT_EQ(StoredCommon(field), field.written) << page.name << " " << field.name;
      EXPECT_EQ(field.memory(), field.written) << page.name << " " << field.name;
    }
  }
}

TEST(SettingsPagesTest, CancelledPageStillReloadsItsValuesAndWritesNothing) {
  for (const Page& page : Pages()) {
    // Both the page's Cancel button and -1, the Esc answer, must leave the registry alone.
    for (int exit : {page.cancel, -1}) {
      PluginHarness harness;
      // What the start-up read leaves in memory differs from what the page will read.
      for (const Field& field : page.fields) StoreCommon(field, field.kind == kText ? "changed" : "8");
      // Start runs the start-up read on the "changed" and "8" values. The stored values are
      // written afterwards, so memory matches field.stored only if the page itself re-reads the
      // registry.
      harness.Start();
      for (const Field& field : page.fields) StoreCommon(field, field.stored);
      harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
        // Typing into every item shows that nothing entered is kept or written when the page is
        // not confirmed.
        for (const Field& field : page.fields) host::SetItemText(items, field.item, "typed");
        return exit;
      });
      page.run(harness.Msg(page.menu_message).c_str());
      for (const Field& field : page.fields) {
        EXPECT_EQ(field.memory(), field.stored) << page.name << " " << field.name;
        EXPECT_EQ(StoredCommon(field), field.stored) << page.name << " " << field.name;
      }
    }
  }
}

TEST(SettingsPagesTest, AddressBookSortLetterSelectsItsButtonAndIsStoredInCapitals) {
  struct Case {
    const char* stored;
    int selected;  // 6 name, 7 address, 8 comment
    int chosen;
    const char* written;
  } cases[] = {{"c", 8, 8, "C"}, {"E", 7, 7, "E"}, {"x", 6, 6, "N"}, {"", 6, 7, "E"}, {"N", 6, 8, "C"}};
  for (const Case& c : cases) {
    PluginHarness harness;
    WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "AdrBookSort", c.stored);
    WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "AdrBookFld", "ENC");
    harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
      EXPECT_EQ(count, 11);
      for (int item = 6; item <= 8; ++item) {
        EXPECT_EQ(items[item].Param.Selected, item == c.selected ? 1 : 0) << c.stored << " item " << item;
      }
      // The stored field list shows as it is, and with no AdrBookDelim stored the delimiter item
      // shows "|".
      EXPECT_STREQ(items[2].Data, "ENC");
      EXPECT_STREQ(items[4].Data, "|");
      host::SelectRadio(items, count, c.chosen);
      host::SetItemText(items, 2, "CENX");
      host::SetItemText(items, 4, ";:");
      // 9 is the OK button of the eleven-item address-book dialog.
      return 9;
    });
    AddressBookPage(harness.Msg(250).c_str());
    const host::UiCall& dialog = harness.ui.calls.at(0);
    EXPECT_EQ(dialog.width, 54);
    EXPECT_EQ(dialog.height, 13);
    // An 8-byte buffer is enough for the one-letter sort key, the three-letter field list and the
    // delimiter.
    char text[8];
    ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "AdrBookSort", text, "", sizeof(text));
    EXPECT_STREQ(text, c.written) << c.stored;
    EXPECT_STREQ(AdrBookSort, c.written) << c.stored;
    ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "AdrBookFld", text, "", sizeof(text));
    // The typed field list CENX is stored as CEN, and the delimiter ;: keeps only its first
    // character, both in the registry and in AdrBookDelim.
    EXPECT_STREQ(text, "CEN");
    ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "AdrBookDelim", text, "", sizeof(text));
    EXPECT_STREQ(text, ";");
    EXPECT_STREQ(AdrBookDelim, ";");
  }
}

}  // namespace
}  // namespace corvane
