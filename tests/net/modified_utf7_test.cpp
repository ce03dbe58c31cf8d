#include "plugin/net/modified_utf7.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "tests/support/code_page_scope.h"

namespace corvane {
namespace {

using corvane_test::ScopedCodePage;

TEST(ModifiedUtf7Test, NamesGoBothWays) {
  const ScopedCodePage utf8(platform::kUtf8CodePage);
  struct Case {
    std::string shown, wire;
  } cases[] = {
      {"INBOX", "INBOX"},
      {"Привет", "&BB8EQAQ4BDIENQRC-"},
      {"Входящие/Отчёты", "&BBIERQQ+BDQETwRJBDgENQ-/&BB4EQgRHBFEEQgRL-"},
      {"R&D", "R&-D"},
      {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
      {"Émoji 😀 box", "&AMk-moji &2D3eAA- box"},
      {"a&b&", "a&-b&-"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeMailboxName(c.shown), c.wire) << c.shown;
    std::string decoded = "untouched";
    EXPECT_TRUE(DecodeMailboxName(c.wire, &decoded)) << c.wire;
    EXPECT_EQ(decoded, c.shown) << c.wire;
  }
}

TEST(ModifiedUtf7Test, InvalidNamesShowAsTheServerWroteThem) {
  const ScopedCodePage utf8(platform::kUtf8CodePage);
  const char* invalid[] = {
      "&BB8",          // no closing "-"
      "&BB8E-",        // bits left over that are not zero padding
      "&AGE-",         // printable ASCII ("a") must not be shifted
      "&2D0-",         // a high surrogate alone
      "&3gA-",         // a low surrogate alone
      "&BB8*-",        // a character outside the alphabet
      "caf\xC3\xA9",   // raw 8-bit
      "tab\there",     // a control character
  };
  for (const char* wire : invalid) {
    std::string decoded = "untouched";
    EXPECT_FALSE(DecodeMailboxName(wire, &decoded)) << wire;
    EXPECT_EQ(decoded, "untouched");
    EXPECT_EQ(MailboxNameForDisplay(wire), wire);
  }
}

TEST(ModifiedUtf7Test, TheEightBitPageShowsAndSendsTheSameNames) {
  const ScopedCodePage cp866(platform::kCp866CodePage);
  EXPECT_EQ(MailboxNameForDisplay("&BB8EQAQ4BDIENQRC-"), "\x8F\xE0\xA8\xA2\xA5\xE2");
  EXPECT_EQ(EncodeMailboxName("\x8F\xE0\xA8\xA2\xA5\xE2"), "&BB8EQAQ4BDIENQRC-");
}

}  // namespace
}  // namespace corvane
