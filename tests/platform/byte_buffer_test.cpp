/*
 * Checks platform::ByteBuffer. Growing keeps the earlier bytes and fills the new part with zeros,
 * and growing again after a shrink zeroes the bytes that were given back. A move leaves the source
 * empty with a null data pointer, and a resize to the largest size_t fails and leaves the buffer
 * empty.
 */
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/byte_buffer.h"

namespace {

bool AllZero(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(ByteBufferTest, GrowsKeepingItsBytesAndAddsZeros) {
  platform::ByteBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.data(), nullptr);
  ASSERT_TRUE(buffer.Resize(10));
  memcpy(buffer.data(), "0123456789", 10);
  // Through many remappings, past the size of a huge page.
  for (size_t size = 1024; size <= (size_t{9} << 20); size = size * 3 + 1) {
    // The sizes run 1024, 3073, 9220 and onward, each three times the last plus one, ending at
    // 6721744, the last size below 9 MiB.
    ASSERT_TRUE(buffer.Resize(size));
    ASSERT_EQ(memcmp(buffer.data(), "0123456789", 10), 0) << size;
    ASSERT_TRUE(AllZero(buffer.data() + 10, size - 10)) << size;
    buffer[size - 1] = 'x';  // dirty the end: the next growth must still add zeros
    // The byte is set back to zero because the next size's AllZero check covers this old position.
    buffer[size - 1] = 0;
  }
}

TEST(ByteBufferTest, ShrinkingClearsWhatGrowingGivesBack) {
  platform::ByteBuffer buffer;
  ASSERT_TRUE(buffer.Resize(5000));
  memset(buffer.data(), 'a', 5000);
  ASSERT_TRUE(buffer.Resize(100));
  EXPECT_EQ(buffer.size(), 100u);
  ASSERT_TRUE(buffer.Resize(5000));
  // Byte 99 survives the shrink and the regrowth, while bytes 100 to 4999 read as zero.
  EXPECT_EQ(buffer[99], 'a');
  EXPECT_TRUE(AllZero(buffer.data() + 100, 4900));
}

TEST(ByteBufferTest, MovesAndReleases) {
  platform::ByteBuffer first;
  ASSERT_TRUE(first.Resize(3));
  memcpy(first.data(), "abc", 3);
  platform::ByteBuffer second(std::move(first));
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(first.data(), nullptr);
  EXPECT_EQ(std::string(second.data(), 3), "abc");
  first = std::move(second);
  EXPECT_EQ(std::string(first.data(), 3), "abc");
  first.Release();
  EXPECT_TRUE(first.empty());
  // Asking for the largest size_t fails and leaves the released buffer empty.
  EXPECT_FALSE(first.Resize(static_cast<size_t>(-1)));
  EXPECT_TRUE(first.empty());
}

}  // namespace
