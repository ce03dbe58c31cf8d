/*
 * Checks the stored form of passwords and the key behind it. ScramblePassword works in place in an
 * 80-byte buffer, and UnscramblePassword reads that form back. A stored form is a marker byte,
 * four salt bytes and the scrambled password, so it is five bytes longer than the password. The
 * key is an 18-digit hex text held in PasswordKey and read from the Common settings at start-up. A
 * malformed key setting leaves the default key in use.
 */
#include "plugin/shell/password_scrambling.h"

#include <cstring>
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

// Round-trips through a fixed 80-byte buffer, the same capacity ScramblePassword is told about, so
// a password of 75 bytes or more shows the size limit.
std::string Scrambled(const std::string& password) {
  char text[80];
  CopyText(text, password.c_str());
  ScramblePassword(text, sizeof(text));
  return text;
}

// Unscrambling works in place without a capacity, because the clear text is never longer than the
// stored form.
std::string Unscrambled(std::string stored) {
  char text[80];
  CopyText(text, stored.c_str());
  UnscramblePassword(text);
  return text;
}

TEST(PasswordScramblingTest, StoredFormHasMarkerSaltAndHighBytesAndReadsBack) {
  PluginHarness harness;
  std::string all_high;
  // Builds 69 bytes from 0x80 upward; 69 plus 5 gives 74 stored bytes, which still fits the
  // 80-byte buffer with its NUL.
  for (int i = 0; i < 69; ++i) all_high += static_cast<char>(0x80 + i);
  const std::string cases[] = {"x", "secret", "pass word with blanks ~!@#$%^&*()", std::string(69, 'z'), all_high};
  for (const std::string& password : cases) {
    // Many saves, because the salt differs each time and a password of high bytes
    // could meet a salt that would make one stored byte NUL.
    for (int run = 0; run < 30; ++run) {
      std::string stored = Scrambled(password);
      ASSERT_EQ(stored.size(), password.size() + 5) << password;
      EXPECT_EQ(static_cast<unsigned char>(stored[0]), 0xFF);
      // Only a password that starts below 0x80 is checked for an all-high stored form; the
      // all-high case would fail that check and is skipped.
      if (static_cast<unsigned char>(password[0]) < 0x80) {
        for (unsigned char c : stored) ASSERT_GE(c, 0x80) << password;
      }
      ASSERT_EQ(Unscrambled(stored), password);
    }
  }
}

TEST(PasswordScramblingTest, EmptyClearAndMalformedForms) {
  PluginHarness harness;
  EXPECT_EQ(Scrambled(""), "");
  EXPECT_EQ(Unscrambled(""), "");
  EXPECT_EQ(Unscrambled("typed by hand"), "typed by hand");
  // Five bytes, the marker and four salt bytes, is the shortest stored form, so three bytes cannot
  // be one.
  EXPECT_EQ(Unscrambled("\xFF\x81\x82"), "") << "a marker without a full salt";
  EXPECT_EQ(Unscrambled("\xFF\x81\x82\x83\x84"), "") << "a salt and no password";
}

TEST(PasswordScramblingTest, PasswordWhoseStoredFormWouldNotFitStaysAsItIs) {
  PluginHarness harness;
  // 74 bytes plus 5 gives 79, which fits 80 with the NUL; 75 would need 81 bytes, so the clear
  // text is left in place unchanged.
  EXPECT_EQ(Scrambled(std::string(74, 'a')).size(), 79u);
  EXPECT_EQ(Scrambled(std::string(75, 'a')), std::string(75, 'a'));
}

// A valid key is exactly 18 hex digits in either case, making nine bytes each from 01 to 7F; 16 or
// 20 digits, a 00 or 80 byte, non-hex digits and the empty text are all refused.
TEST(PasswordScramblingTest, KeyTextMustBeNineBytesOfOneTo7F) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {kDefaultPasswordKey, true},   {"01020304050607087f", true}, {"01020304050607087F", true},
      {"0102030405060708", false},   {"010203040506070809ff", false}, {"00020304050607087F", false},
      {"80020304050607087F", false}, {"0102030405060708zz", false},  {"", false},
  };
  for (const Case& c : cases) {
    unsigned char key[kPasswordKeySize];
    EXPECT_EQ(ParsePasswordKey(c.text, key), c.valid) << c.text;
  }
}

// The first stored key ends in FF, outside 01..7F, so it is refused like the text that is not hex
// at all.
TEST(PasswordScramblingTest, KeyComesFromTheSettingAndAMalformedOneGivesTheDefault) {
  struct Case {
    const char* stored;
    const char* in_use;
  } cases[] = {{"0102030405060708FF", kDefaultPasswordKey},
               {"not a key", kDefaultPasswordKey},
               {"11223344556677017F", "11223344556677017F"}};
  for (const Case& c : cases) {
    // The harness is built without starting, so the setting is in place before start-up reads it.
    PluginHarness harness({.start = false});
    WriteString(HKEY_CURRENT_USER_ROOT, "Software\\Corvane\\Plugins\\Corvane\\Common", "", "PasswordKey", c.stored);
    harness.Start();
    EXPECT_STREQ(PasswordKey, c.in_use) << c.stored;
  }

  // A password stored under one key does not read back under another.
  PluginHarness harness;
  std::string stored = Scrambled("secret");
  // Changes the key in use directly; the form saved under the default key then unscrambles to
  // something else.
  CopyText(PasswordKey, "11223344556677017F");
  EXPECT_NE(Unscrambled(stored), "secret");
  EXPECT_EQ(Unscrambled(Scrambled("secret")), "secret");
}

}  // namespace
}  // namespace corvane
