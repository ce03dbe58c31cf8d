/*
 * Tests the conversions around the console code page. BuildByteMap fills a 256-entry map between
 * two named sets, while ConsoleToUtf8, Utf8ToConsole and AnsiToConsole convert whole strings.
 * During each string test a ScopedCodePage holds the console page at CP866, so the expected bytes
 * do not depend on the process's setting.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/support/code_page_scope.h"

namespace platform {
namespace {

TEST(ByteMapTest, Koi8rLettersBecomeConsoleLetters) {
  unsigned char map[256];
  // The map is indexed by a KOI8-R byte and holds the matching console byte.
  ASSERT_TRUE(BuildByteMap("KOI8-R", "CP866", map));
  struct Case {
    unsigned char koi8r, console;
  } cases[] = {
      {0x00, 0x00}, {'A', 'A'},   {'z', 'z'},   {0xE1, 0x80},  // А
      {0xC1, 0xA0},                                            // а
      {0xFA, 0x87},                                            // З
      {0xB3, 0xF0},                                            // Ё
      {0xA3, 0xF1},                                            // ё
      {0x80, 0xC4},                                            // ─, both have box drawing
      {0x9B, '?'},  {0x98, '?'},  {0xBF, '?'},                 // ⌡ ≤ ©: the console lacks them
  };
  // The byte is printed in hex in the failure message so a failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(map[c.koi8r], c.console) << std::hex << int(c.koi8r);
}

// Either name being unknown is enough for BuildByteMap to refuse.
TEST(ByteMapTest, UnknownSetsAreRefused) {
  unsigned char map[256];
  EXPECT_FALSE(BuildByteMap("NO-SUCH-SET", "CP866", map));
  EXPECT_FALSE(BuildByteMap("CP866", "NO-SUCH-SET", map));
}

TEST(ConsoleTextTest, ConsoleAndUtf8ConvertBothWays) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  const std::string console = "\x8F\xE0\xA8\xA2\xA5\xE2, world \xF0\xF1 \xC9\xCD\xBB";
  const std::string utf8 = "Привет, world Ёё ╔═╗";
  EXPECT_EQ(ConsoleToUtf8(console), utf8);
  EXPECT_EQ(Utf8ToConsole(utf8), console);
  // The string has an embedded NUL, so this checks that the conversion follows the string's length
  // and does not stop at the NUL.
  EXPECT_EQ(ConsoleToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(ConsoleTextTest, WhatTheConsoleCannotShowBecomesAQuestionMark) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  // The cases show how bad input is replaced. A sequence cut short gives one '?' for the bytes
  // read so far. An overlong form, a surrogate and a code point above U+10FFFF each give one '?'
  // per byte.
  struct Case {
    const char* what;
    std::string utf8;
    std::string console;
  } cases[] = {
      {"characters the console lacks", "€ 😀 ©", "? ? ?"},
      {"a byte that starts nothing", "a\xFF" "b", "a?b"},
      {"a lone continuation byte", "a\x80" "b", "a?b"},
      {"a sequence cut by the end", "a\xD0", "a?"},
      {"a sequence cut by another character", "\xE2\x82x", "?x"},
      {"an overlong form", "\xC0\xAF", "??"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToConsole(c.utf8), c.console) << c.what;
}

TEST(ConsoleTextTest, WindowsTextBecomesConsoleText) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  // "Привет" in CP1251, the euro sign the console lacks, and ASCII.
  EXPECT_EQ(AnsiToConsole("\xCF\xF0\xE8\xE2\xE5\xF2 \x88 ok"), "\x8F\xE0\xA8\xA2\xA5\xE2 ? ok");
  // The two-byte std::string keeps the leading NUL that a C string would end at.
  EXPECT_EQ(AnsiToConsole(std::string("\0\xA8", 2)), std::string("\0\xF0", 2));  // NUL, Ё
}

}  // namespace
}  // namespace platform
