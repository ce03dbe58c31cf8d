/*
 * Tests the Base64 encoder and decoder through two wrappers that return the output up to its first
 * NUL. Encode sizes its buffer with Base64EncodedSize, and Decode gives one byte more than the
 * text. So both functions must fit a terminating NUL within the capacity they are given. The cases
 * cover padding, stray characters, short tails, round trips of several lengths and the capacity
 * limit.
 */
#include "plugin/shell/base64.h"

#include <string>

#include <gtest/gtest.h>

namespace corvane {
namespace {

std::string Encode(const std::string& bytes) {
  std::string out(Base64EncodedSize(bytes.size()), 'x');
  EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(), out.size());
  // c_str() cuts at the first NUL, so the terminator and any filler 'x' after it are left out.
  return out.c_str();
}

std::string Decode(const std::string& text) {
  std::string out(text.size() + 1, 'x');
  size_t length = DecodeBase64(text.data(), text.size(), out.data(), out.size());
  // The reported length must equal the NUL-terminated length, which excludes any zero byte that
  // was dropped.
  EXPECT_EQ(length, std::string(out.c_str()).size());
  return out.c_str();
}

TEST(Base64Test, EncodesWithPaddingAndNoLineBreaks) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {std::string("\0\xFF\x10", 3), "AP8Q"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.bytes), c.text) << c.text;
  std::string plain = std::string("user\0user\0secret", 16);
  EXPECT_EQ(Encode(plain), "dXNlcgB1c2VyAHNlY3JldA==");
  // 57 bytes make exactly 76 characters, with no line break added.
  EXPECT_EQ(Encode(std::string(57, 'a')).size(), 76u);
}

TEST(Base64Test, DecodesPaddedGroupsStrayCharactersAndShortTails) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9vYmFy", "foobar"},
      {"Zm9v*mFy", std::string("foo") + static_cast<char>(0x02) + "ar"},  // "*" counts as 0
      {"Zm9vYg", "foob"},   // a final group of two characters holds one byte
      {"Zm9vYmE", "fooba"}, // three characters hold two
      {"Zm9vY", "foo"},     // one character holds no complete byte
      {"AGE=", "a"},        // the decoded zero byte is dropped
  };
  // In "Zm9v*mFy" the "*" decodes as 0, so the fourth byte is (0 << 2) | (38 >> 4) = 2 instead of
  // the 'b' that 'Y' (24) would give.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
}

TEST(Base64Test, EveryLengthComesBackAsItWent) {
  for (size_t count : {0u, 1u, 2u, 3u, 57u}) {
    std::string bytes;
    // Values run down from 0xFF in steps of 4; the 57th is 31, so no zero byte appears.
    for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(0xFF - i * 4);  // no zero byte
    std::string text = Encode(bytes);
    EXPECT_EQ(text.size(), (count + 2) / 3 * 4) << count;
    EXPECT_EQ(Decode(text), bytes) << count;
  }
}

TEST(Base64Test, NeverWritesPastTheCapacity) {
  char out[6];
  out[5] = '#';
  // A capacity of 5 fits "Zm9v" and its NUL, so the second group is left out whole.
  EncodeBase64(reinterpret_cast<const unsigned char*>("foobar"), 6, out, 5);
  EXPECT_STREQ(out, "Zm9v");
  DecodeBase64("Zm9vYmFy", 8, out, 4);
  EXPECT_STREQ(out, "foo");
  // out[5] still holding '#' shows that neither call wrote past its capacity.
  EXPECT_EQ(out[5], '#');
}

}  // namespace
}  // namespace corvane
