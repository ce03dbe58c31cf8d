#include "plugin/compose/encoded_word.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/compose/q_encoding.h"
#include "plugin/shell/text.h"
#include "platform/code_page.h"
#include "tests/support/code_page_scope.h"
#include "tests/support/host_charsets.h"

namespace corvane {
namespace {

TEST(QEncodingTest, DecodesHexBytesAndUnderscores) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"caf=E9", "caf\xE9"},
      {"=e9=C3=a9", "\xE9\xC3\xA9"},   // either case
      {"two_words_", "two words "},
      {"a=3Db=5F", "a=b_"},
      {"=4", "=4"},                      // "=" without two digits stays as it is
      {"=G1x", "=G1x"},
      {"100%=", "100%="},
      {"=00a", "a"},                     // a decoded zero byte is dropped
      {"plain text?", "plain text?"},
  };
  for (const Case& c : cases) {
    std::vector<char> out(c.text.size() + 1, 'x');
    size_t length = DecodeQ(c.text.data(), c.text.size(), out.data(), out.size());
    EXPECT_EQ(std::string(out.data()), c.bytes) << c.text;
    EXPECT_EQ(length, c.bytes.size()) << c.text;
  }
  // Only `length` characters are read, and the output is cut to its capacity.
  char out[4];
  DecodeQ("=E9=E8", 4, out, sizeof(out));
  EXPECT_STREQ(out, "\xE9=");
  DecodeQ("abcdef", 6, out, sizeof(out));
  EXPECT_STREQ(out, "abc");
}

TEST(SplitEncodedWordTest, SplitsTheFirstWordAndTellsWhereToGoOn) {
  struct Case {
    std::string text;
    const char *charset, *encoding, *encoded;
    size_t next;  // offset where scanning goes on
  } cases[] = {
      {"=?koi8-r?B?8NLJ?= rest", "koi8-r", "B", "8NLJ", 17},
      {"lead =?utf-8?q?a_b?=", "utf-8", "q", "a_b", 20},
      {"no word here", "", "", "", 0},
      {"=?koi8-r?B?8NLJ", "koi8-r", "B", "8NLJ", 15},  // no closing "?=": up to the end
      {"=?koi8-r", "", "", "", 8},                      // breaks off in the set name
      {"=?koi8-r?B", "koi8-r", "", "", 10},             // breaks off in the encoding
      {"=?koi8-r?= x", "koi8-r", "", "", 8},            // goes on at the first "?="
      {"=?cs?q?" "?= after", "cs", "q", "", 9},  // "?" "?" kept apart: no trigraph
  };
  for (const Case& c : cases) {
    char charset[64] = "old", encoding[16] = "old", encoded[64] = "old";
    const char* next = SplitEncodedWord(c.text.c_str(), charset, sizeof(charset), encoding,
                                        sizeof(encoding), encoded, sizeof(encoded));
    EXPECT_STREQ(charset, c.charset) << c.text;
    EXPECT_STREQ(encoding, c.encoding) << c.text;
    EXPECT_STREQ(encoded, c.encoded) << c.text;
    EXPECT_EQ(static_cast<size_t>(next - c.text.c_str()), c.next) << c.text;
  }
}

class DecodeHeaderTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { charsets_ = corvane_test::HostCharsets().release(); }
  static void TearDownTestSuite() {
    delete charsets_;
    charsets_ = nullptr;
  }
  static std::string Decode(const std::string& value, const char* charset, size_t capacity = 1001) {
    std::vector<char> buffer(capacity, '\0');
    CopyTextN(buffer.data(), buffer.size(), value.c_str(), value.size());
    DecodeHeaderText(charsets_, buffer.data(), buffer.size(), charset);
    return buffer.data();
  }
  static CharsetTable* charsets_;
};

CharsetTable* DecodeHeaderTextTest::charsets_ = nullptr;

TEST_F(DecodeHeaderTextTest, DecodesWordsAndConvertsEverythingToTheEightBitConsoleCode) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  struct Case {
    std::string value;
    const char* charset;
    std::string decoded;
  } cases[] = {
      // "Привет, мир" in koi8-r, then plain words with their leading space.
      {"=?koi8-r?B?8NLJ18XULCDNydI=?= and more", nullptr,
       "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0 and more"},
      // The word's own set is used, whatever the message's is.
      {"=?KOI8-R?b?8NLJ?=", "windows-1251", "\x8F\xE0\xA8"},
      // "Отчёт_за" in windows-1251, Q encoded.
      {"Re: =?windows-1251?Q?=CE=F2=F7=B8=F2_=E7=E0?=", nullptr,
       "Re: \x8E\xE2\xE7\xF1\xE2 \xA7\xA0"},
      // White space between two words belongs to neither.
      {"=?koi8-r?q?=F0?= =?koi8-r?q?=D2?=", nullptr, "\x8F\xE0"},
      {"=?koi8-r?q?=F0?= x =?koi8-r?q?=D2?=", nullptr, "\x8F x \xE0"},
      // Sets without a table come through iconv; what CP866 lacks becomes "?".
      {"=?UTF-8?B?0J/RgNC4?=", nullptr, "\x8F\xE0\xA8"},
      {"=?iso-8859-1?q?caf=E9?=", nullptr, "caf?"},
      // An unknown encoding makes the word vanish.
      {"a =?koi8-r?x?8NLJ?= b", nullptr, "a  b"},
      // A broken word at the end loses the tail.
      {"Hello =?koi8-r", nullptr, "Hello "},
      {"Hello =?koi8-r?B", nullptr, "Hello "},
      // Outside words, bytes are converted from the message's set, whose name ends at
      // a quote, a semicolon or white space.
      {"\xF0\xD2 =?koi8-r?B?8NLJ?=", "KOI8-R\"; format=flowed", "\x8F\xE0 \x8F\xE0\xA8"},
      {"\xF0\xD2", "koi8-r;", "\x8F\xE0"},
      {"\xF0\xD2", nullptr, "\xF0\xD2"},
      {"\xF0\xD2", "us-ascii", "\xF0\xD2"},
      {"\xF0\xD2", "x-unknown", "??"},
      // A decoded zero byte is dropped.
      {"a=?koi8-r?Q?=00?=b", nullptr, "ab"},
      {"", "koi8-r", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.value, c.charset), c.decoded) << c.value;
  }
}

TEST_F(DecodeHeaderTextTest, StaysInsideAFullBuffer) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  // A value that fills its buffer exactly, words and all.
  std::string value = "x =?koi8-r?B?8NLJ?= " + std::string(60, 'y');
  std::string decoded = Decode(value, "koi8-r", value.size() + 1);
  EXPECT_EQ(decoded, "x \x8F\xE0\xA8 " + std::string(60, 'y'));
}

// What a listing shows on the UTF-8 console for headers in every kind of set.
TEST_F(DecodeHeaderTextTest, EverySetReachesTheUtf8Console) {
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  struct Case {
    const char* what;
    std::string value;
    const char* charset;
    std::string shown;
  } cases[] = {
      {"UTF-8, B", "=?UTF-8?B?0J/RgNC40LLQtdGCIOKAlCBjYWbDqQ==?=", nullptr, "Привет — café"},
      {"UTF-8, Q, emoji", "=?utf-8?Q?Hi_=F0=9F=98=80?=", nullptr, "Hi 😀"},
      {"UTF-8 split between words", "=?utf-8?B?0J8=?= =?utf-8?B?0YA=?=", nullptr, "Пр"},
      {"a character split between words", "=?utf-8?Q?=D0?= =?utf-8?Q?=9F?=", nullptr, "П"},
      {"ISO-8859-1", "=?ISO-8859-1?Q?Gr=FC=DFe?=", nullptr, "Grüße"},
      {"ISO-8859-2", "=?iso-8859-2?q?=B3=F3d=BC?=", nullptr, "łódź"},
      {"ISO-8859-15 euro", "=?iso-8859-15?q?5_=A4?=", nullptr, "5 €"},
      {"windows-1251", "=?windows-1251?B?z/Do4uXy?=", nullptr, "Привет"},
      {"windows-1252", "=?windows-1252?Q?=93quoted=94?=", nullptr, "“quoted”"},
      {"KOI8-R", "=?koi8-r?B?8NLJ18XU?=", nullptr, "Привет"},
      {"KOI8-U", "=?koi8-u?Q?=A4?=", nullptr, "є"},
      {"GB18030", "=?GB18030?B?xOO6ww==?=", nullptr, "你好"},
      {"GBK", "=?gbk?B?xOO6ww==?=", nullptr, "你好"},
      {"Big5", "=?big5?B?p0Gmbg==?=", nullptr, "你好"},
      {"Shift_JIS", "=?Shift_JIS?B?grGC8YLJgr+CzQ==?=", nullptr, "こんにちは"},
      {"EUC-JP", "=?EUC-JP?B?pLOk86TLpMGkzw==?=", nullptr, "こんにちは"},
      {"EUC-KR", "=?euc-kr?B?x9GxuQ==?=", nullptr, "한국"},
      {"ISO-2022-JP", "=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=", nullptr, "こんにちは"},
      {"a language after the set", "=?utf-8*ru?B?0J8=?=", nullptr, "П"},
      {"raw UTF-8 whatever the default set", "Привет", "koi8-r", "Привет"},
      {"raw 8-bit in the message's set", "\xF0\xD2\xC9\xD7\xC5\xD4", "koi8-r", "Привет"},
      {"raw Latin-1 named by the message", "Gr\xFC\xDF" "e", "iso-8859-1", "Grüße"},
      {"an unknown set", "=?x-martian?Q?a=E9?=", nullptr, "a\uFFFD"},
      {"an invalid sequence", "=?utf-8?Q?a=FF=D0b?=", nullptr, "a\uFFFD\uFFFDb"},
      {"raw bytes in an unknown set", "\xE9t\xE9", "x-unknown", "\uFFFDt\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.value, c.charset), c.shown) << c.what;
}

TEST_F(DecodeHeaderTextTest, RawTextWithNoSetIsDetected) {
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  // windows-1251 text with no set named anywhere: the detector finds it.
  const std::string cp1251 =
      "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
      "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA";
  EXPECT_EQ(Decode(cp1251, nullptr), "Съешь же ещё этих мягких французских булок");
}

TEST_F(DecodeHeaderTextTest, AFullBufferIsNeverCutInsideACharacter) {
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  // Raw koi8-r "Привет" (6 bytes) becomes 12 bytes of UTF-8; a buffer of 8 holds 7:
  // three letters and no half of the fourth.
  EXPECT_EQ(Decode("\xF0\xD2\xC9\xD7\xC5\xD4", "koi8-r", 8), "При");
  EXPECT_EQ(Decode("\xE9\xE9\xE9", "iso-8859-1", 6), "éé");
}

}  // namespace
}  // namespace corvane
