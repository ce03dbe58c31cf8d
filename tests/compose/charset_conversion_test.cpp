/*
 * Checks byte conversions against the host's charset table, which is loaded once for the whole
 * suite. The cases cover single bytes between two named sets, bytes into and out of the console's
 * own code, and empty or unknown set names. They also cover a set whose host table has been taken
 * away, and whole strings converted in place, compared with the one-byte form applied to each
 * byte.
 */
#include "plugin/compose/charset_conversion.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/host_charsets.h"

namespace corvane {
namespace {

class CharsetConversionTest : public ::testing::Test {
 protected:
  // One table is built before the first test and freed after the last; every test reads it, and
  // the test that changes an entry works on a copy of it.
  static void SetUpTestSuite() { charsets_ = corvane_test::HostCharsets().release(); }
  static void TearDownTestSuite() {
    delete charsets_;
    charsets_ = nullptr;
  }
  static CharsetTable* charsets_;
};

CharsetTable* CharsetConversionTest::charsets_ = nullptr;

TEST_F(CharsetConversionTest, ConvertCharGoesThroughTheConsoleCodePage) {
  // The cases below need this entry to have a host table; the next test shows bytes of a set
  // passing through unchanged once its table is gone.
  ASSERT_GE(charsets_->Entries[3].TableNumber, 0);
  struct Case {
    unsigned char in;
    const char *source, *target;
    unsigned char out;
  } cases[] = {
      {0xF0, "koi8-r", "Windows-1251", 0xCF},  // П
      {0xA3, "KOI8-R", "windows-1251", 0xB8},  // ё
      {0xCF, "Windows-1251", "koi8-r", 0xF0},
      {0xF0, "koi8-r", "", 0x8F},              // into the console's own code
      {0x8F, "", "koi8-r", 0xF0},              // out of it
      {0x8F, "us-ascii", "koi8-r", 0xF0},      // "us-ascii" is the console's code too
      {0xF0, "koi8-r", "US-ASCII", 0x8F},
      {0xF0, "us-ascii", "", 0xF0},
      {0xF0, "KOI8-R", "koi8-r", 0xF0},        // same set, any case
      {0xF0, "utf-8", "Windows-1251", 0xF0},   // unknown source: the target is not applied
      {0xF0, "koi8-r", "utf-8", 0x8F},         // unknown target: decoded only
      {'A', "koi8-r", "Windows-1251", 'A'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertChar(charsets_, c.in, c.source, c.target), c.out)
        << std::hex << int{c.in} << " " << c.source << " -> " << c.target;
  }
  // A null table converts nothing, so the byte comes back as it was given.
  EXPECT_EQ(ConvertChar(nullptr, 0xF0, "koi8-r", ""), 0xF0);
}

TEST_F(CharsetConversionTest, SetWithoutHostTableLeavesBytesUnchanged) {
  // A copy, so the suite's shared table keeps its entry for the other tests.
  CharsetTable without_cp1251 = *charsets_;
  without_cp1251.Entries[3].TableNumber = kNoHostTable;
  EXPECT_EQ(ConvertChar(&without_cp1251, 0xCF, "Windows-1251", ""), 0xCF);
  // koi8-r is still decoded into the console code even though the target set can no longer be
  // applied.
  EXPECT_EQ(ConvertChar(&without_cp1251, 0xF0, "koi8-r", "Windows-1251"), 0x8F);
  char text[] = "\xCF\xF0\xE8";
  ConvertText(&without_cp1251, text, "Windows-1251");
  EXPECT_STREQ(text, "\xCF\xF0\xE8");
}

TEST_F(CharsetConversionTest, ConvertTextAndTheOneByteFormConvertIntoTheConsoleCode) {
  struct Case {
    std::string in;
    const char* source;
    std::string out;
  } cases[] = {
      {"\xF0\xD2\xC9\xD7\xC5\xD4, 1!", "koi8-r", "\x8F\xE0\xA8\xA2\xA5\xE2, 1!"},  // Привет
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "windows-1251", "\x8F\xE0\xA8\xA2\xA5\xE2"},
      {"\xF0\xD2", "us-ascii", "\xF0\xD2"},
      {"\xF0\xD2", "", "\xF0\xD2"},
      {"\xF0\xD2", "x-unknown", "\xF0\xD2"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    ConvertText(charsets_, text.data(), c.source);
    EXPECT_EQ(std::string(text.c_str()), c.out) << c.source;
    std::string bytes = c.in;
    // The one-byte form must agree byte for byte with ConvertText, including for an empty or
    // unknown set name.
    for (char& b : bytes) ConvertCharInPlace(charsets_, &b, c.source);
    EXPECT_EQ(bytes, c.out) << c.source;
  }
  char text[] = "\xF0\xD2";
  // A null set name leaves the input of both forms unchanged.
  ConvertText(charsets_, text, nullptr);
  char one = '\xF0';
  ConvertCharInPlace(charsets_, &one, nullptr);
  EXPECT_STREQ(text, "\xF0\xD2");
  EXPECT_EQ(one, '\xF0');
}

}  // namespace
}  // namespace corvane
