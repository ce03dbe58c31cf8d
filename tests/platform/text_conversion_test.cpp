/*
 * Tests conversion between named character sets and the console code page that ScopedCodePage sets
 * for each test, together with the UTF-8 cutting helpers and set detection. ConvertToConsole fills
 * its output even when it fails. It returns false for a set name it does not know or one carrying
 * an option suffix. ConvertFromConsole goes the other way and also reports through a flag whether
 * every character had a form in the target set.
 */
#include "platform/text_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "tests/support/code_page_scope.h"

namespace platform {
namespace {

using corvane_test::ScopedCodePage;

TEST(TextConversionTest, EverySetIconvKnowsReachesTheUtf8Console) {
  // The expected texts are UTF-8 literals, so the console page must be UTF-8 for the outputs to
  // compare with them.
  const ScopedCodePage utf8(kUtf8CodePage);
  struct Case {
    const char* charset;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"UTF-8", "Привет — café", "Привет — café"},
      {"ISO-8859-1", "Gr\xFC\xDF" "e", "Grüße"},
      {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
      {"GB18030", "\xC4\xE3\xBA\xC3", "你好"},
      {"Big5", "\xA7\x41\xA6\x6E", "你好"},
      {"Shift_JIS", "\x82\xB1\x82\xF1", "こん"},
      {"EUC-JP", "\xA4\xB3\xA4\xF3", "こん"},
      {"EUC-KR", "\xC7\xD1", "한"},
      {"ISO-2022-JP", "\x1B$B$3$s\x1B(B!", "こん!"},
  };
  for (const Case& c : cases) {
    std::string out;
    // Streaming the set name identifies which case failed.
    EXPECT_TRUE(ConvertToConsole(c.bytes, c.charset, &out)) << c.charset;
    EXPECT_EQ(out, c.shown) << c.charset;
  }
}

TEST(TextConversionTest, UnknownSetsAndBadBytesBecomeReplacementCharacters) {
  const ScopedCodePage utf8(kUtf8CodePage);
  std::string out;
  // An unknown set still yields output: both high bytes become U+FFFD and the ASCII passes
  // through, but the call reports failure.
  EXPECT_FALSE(ConvertToConsole("ok \xE9t\xE9", "x-no-such-set", &out));
  EXPECT_EQ(out, "ok \uFFFDt\uFFFD");
  out.clear();
  EXPECT_TRUE(ConvertToConsole("a\xFF" "b\xD0", "UTF-8", &out));  // a bad byte, a cut sequence
  EXPECT_EQ(out, "a\uFFFDb\uFFFD");
  out.clear();
  // A set name is never an iconv option.
  EXPECT_FALSE(ConvertToConsole("x", "UTF-8//TRANSLIT", &out));
}

TEST(TextConversionTest, TheEightBitPageGetsQuestionMarks) {
  const ScopedCodePage cp866(kCp866CodePage);
  std::string out;
  ConvertToConsole("Grüße Ж", "UTF-8", &out);
  EXPECT_EQ(out, "Gr??e \x86");  // CP866 has Ж, not ü or ß
}

TEST(TextConversionTest, CutsNeverSplitACharacter) {
  // Character boundaries fall at byte offsets 0, 1, 3, 5 and 9. Utf8CutLength gives the largest
  // boundary not past the limit: 2→1, 3→3, 8→5, 9→9. Utf8Offset(text, 3) is the offset where the
  // fourth character starts, 5.
  const std::string text = "aПр😀";  // 1 + 2 + 2 + 4 bytes
  EXPECT_EQ(Utf8CutLength(text, 2), 1u);
  EXPECT_EQ(Utf8CutLength(text, 3), 3u);
  EXPECT_EQ(Utf8CutLength(text, 8), 5u);
  EXPECT_EQ(Utf8CutLength(text, 9), 9u);
  EXPECT_EQ(Utf8Length(text), 4u);
  EXPECT_EQ(Utf8Offset(text, 3), 5u);
}

TEST(TextConversionTest, FromTheConsoleIntoASetTellsWhatWasLost) {
  const ScopedCodePage utf8(kUtf8CodePage);
  std::string out;
  bool lossless = true;
  ASSERT_TRUE(ConvertFromConsole("Привет", "KOI8-R", &out, &lossless));
  EXPECT_EQ(out, "\xF0\xD2\xC9\xD7\xC5\xD4");
  // Every letter has a KOI8-R form, so the flag stays true.
  EXPECT_TRUE(lossless);
  out.clear();
  ASSERT_TRUE(ConvertFromConsole("Привет 😀", "KOI8-R", &out, &lossless));
  // The emoji has no KOI8-R form: the call still succeeds but clears the flag.
  EXPECT_FALSE(lossless);
}

TEST(TextConversionTest, TheDetectorNamesASetForEightBitText) {
  // A Russian sentence in windows-1251, long enough for the detector.
  std::string sample;
  // The sample is made 8-bit by converting UTF-8 text to windows-1251. The detector's answer need
  // not be that exact name; it only has to decode the sample back to the word.
  ConvertBetween("Съешь же ещё этих мягких французских булок, да выпей чаю. Привет, как дела?", "UTF-8",
                 "windows-1251", &sample);
  const std::string detected = DetectCharset(sample);
  ASSERT_FALSE(detected.empty());
  const ScopedCodePage utf8(kUtf8CodePage);
  std::string out;
  ConvertToConsole(sample, detected.c_str(), &out);
  EXPECT_NE(out.find("Привет"), std::string::npos) << detected;
}

TEST(ConsoleTextTest, TheUtf8PageKeepsTextAndMendsBadBytes) {
  const ScopedCodePage utf8(kUtf8CodePage);
  EXPECT_EQ(ConsoleToUtf8("Привет 😀"), "Привет 😀");
  EXPECT_EQ(Utf8ToConsole("a\xFF"), "a\uFFFD");
  // AnsiToConsole turns the 8-bit bytes into the word, yet leaves text that is already UTF-8 as it
  // is.
  EXPECT_EQ(AnsiToConsole("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
  EXPECT_EQ(AnsiToConsole("Почта"), "Почта");
}

}  // namespace
}  // namespace platform
