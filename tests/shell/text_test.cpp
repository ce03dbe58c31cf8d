#include "plugin/shell/text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "tests/support/code_page_scope.h"

namespace corvane {
namespace {

using corvane_test::ScopedCodePage;

// A fixed capacity counts bytes; on the UTF-8 page a cut never leaves half a character.
TEST(BoundedTextTest, CapacitiesNeverCutACharacterOnTheUtf8Page) {
  const ScopedCodePage utf8(platform::kUtf8CodePage);
  char out[6];
  EXPECT_EQ(CopyText(out, sizeof out, "aПрив"), 5u);  // room for five bytes: a, П, р
  EXPECT_STREQ(out, "aПр");
  EXPECT_EQ(CopyText(out, sizeof out, "ab😀"), 2u);
  EXPECT_STREQ(out, "ab");
  CopyText(out, sizeof out, "ab");
  EXPECT_EQ(AppendText(out, sizeof out, "ёж"), 4u);
  EXPECT_STREQ(out, "abё");
  EXPECT_EQ(FormatText(out, sizeof out, "%s!", "abПр"), 4u);
  EXPECT_STREQ(out, "abП");
  // A limit the caller asks for is kept to the byte; only the capacity cuts between characters.
  EXPECT_EQ(CopyTextN(out, sizeof out, "Привет", 3), 3u);
  EXPECT_EQ(std::string(out), std::string("\xD0\x9F\xD1"));
}

TEST(BoundedTextTest, TheEightBitPageCutsAtTheCapacity) {
  const ScopedCodePage cp866(platform::kCp866CodePage);
  char out[4];
  EXPECT_EQ(CopyText(out, sizeof out, "\xD0\x9F\xD1\x80"), 3u);
  EXPECT_EQ(FormatText(out, sizeof out, "%s", "\xD0\x9F\xD1\x80"), 3u);
}

}  // namespace
}  // namespace corvane
