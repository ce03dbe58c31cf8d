// Terminal bytes to keys: what xterm, tmux, rxvt and the Linux console send.
#include "host/tui/key_decoder.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Next(true) treats the Escape delay as passed, so a trailing lone Escape is returned as a key.
std::vector<Key> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  std::vector<Key> keys;
  while (auto key = decoder.Next(true)) keys.push_back(*key);
  return keys;
}

TEST(KeyDecoderTest, SequencesOfTheCommonTerminals) {
  struct Case {
    const char* bytes;
    Key key;
  } cases[] = {
      {"\x1b[A", Key::Press(VK_UP)},
      {"\x1bOB", Key::Press(VK_DOWN)},
      {"\x1b[1;2A", Key::Press(VK_UP, PKF_SHIFT)},
      {"\x1b[5;5~", Key::Press(VK_PRIOR, PKF_CONTROL)},
      {"\x1b[2~", Key::Press(VK_INSERT)},
      {"\x1b[3~", Key::Press(VK_DELETE)},
      {"\x1bOP", Key::Press(VK_F1)},
      {"\x1b[11~", Key::Press(VK_F1)},
      {"\x1b[[A", Key::Press(VK_F1)},
      {"\x1b[1;3P", Key::Press(VK_F1, PKF_ALT)},
      {"\x1b[1;2S", Key::Press(VK_F4, PKF_SHIFT)},
      {"\x1bO2S", Key::Press(VK_F4, PKF_SHIFT)},
      {"\x1b[17;3~", Key::Press(VK_F6, PKF_ALT)},
      {"\x1b[20;4~", Key::Press(VK_F9, PKF_ALT | PKF_SHIFT)},
      {"\x1b[21~", Key::Press(VK_F10)},
      {"\x1b[24~", Key::Press(VK_F12)},
      {"\x1b[Z", Key::Press(VK_TAB, PKF_SHIFT)},
      {"\x1b[1;5B", Key::Press(VK_DOWN, PKF_CONTROL)},
      {"\x1b\x1b[A", Key::Press(VK_UP, PKF_ALT)},
      {"\x1bx", Key::Press('X', PKF_ALT, U'x')},
      {"\x12", Key::Press('R', PKF_CONTROL)},
      {"\x03", Key::Press('C', PKF_CONTROL)},
      {"\r", Key::Press(VK_RETURN)},
      {"\t", Key::Press(VK_TAB)},
      {"\x7f", Key::Press(VK_BACK)},
      {"\x1b", Key::Press(VK_ESCAPE)},
      {" ", Key::Press(VK_SPACE, 0, U' ')},
      {"a", Key::Press('A', 0, U'a')},
      {"Q", Key::Press('Q', PKF_SHIFT, U'Q')},
      {"7", Key::Press('7', 0, U'7')},
      // Punctuation has no key code: '!' and '-' must not read as PgUp and Insert.
      {"!", Key::Press(0, 0, U'!')},
      {"-", Key::Press(0, 0, U'-')},
      {"ж", Key::Press(0, 0, U'ж')},
  };
  // Each byte string must give exactly one key, compared with the terminal key name in the failure
  // message.
  for (const Case& c : cases) {
    std::vector<Key> keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << KeyName(c.key);
    EXPECT_EQ(keys[0], c.key) << KeyName(keys[0]) << " for " << KeyName(c.key);
  }
}

TEST(KeyDecoderTest, AnEscapeWaitsForTheRestOfItsSequence) {
  // Next(false) means the Escape delay has not passed, so an unfinished sequence is held back.
  KeyDecoder decoder;
  decoder.Feed("a\x1b[");
  EXPECT_EQ(decoder.Next(false), Key::Press('A', 0, U'a'));
  EXPECT_FALSE(decoder.Next(false).has_value()) << "the sequence is not complete yet";
  decoder.Feed("1;2B\x1b");
  EXPECT_EQ(decoder.Next(false), Key::Press(VK_DOWN, PKF_SHIFT));
  EXPECT_FALSE(decoder.Next(false).has_value()) << "an Escape alone waits";
  EXPECT_EQ(decoder.Next(true), Key::Press(VK_ESCAPE)) << "and counts once the delay passed";
  // A UTF-8 character split between reads.
  decoder.Feed("\xd0");
  EXPECT_FALSE(decoder.Next(false).has_value());
  decoder.Feed("\xb6");
  EXPECT_EQ(decoder.Next(false), Key::Press(0, 0, U'ж'));
}

TEST(KeyDecoderTest, UnknownSequencesAreSkippedWhole) {
  // Both the unknown key "\x1b[99~" and the terminal report "\x1b[?1;2c" are dropped whole,
  // leaving only x and y.
  std::vector<Key> keys = Decode("\x1b[99~x\x1b[?1;2cy");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].text, U'x');
  EXPECT_EQ(keys[1].text, U'y');
}

// Keys as a terminal's bytes arrive: whole, and split between reads wherever the
// system splits them. Both must give the same keys.
TEST(KeyDecoderTest, BytesSplitBetweenReadsGiveTheSameKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"Alt+Down after its two Escapes", "\x1b\x1b[B", {Key::Press(VK_DOWN, PKF_ALT)}},
      {"a sequence broken off by the next key",
       "\x1b[11$\x1b[A",
       {Key::Press(VK_UP)}},
      {"a control byte inside a sequence", "\x1b[1\r", {Key::Press(VK_RETURN)}},
      {"an old mouse report and a key", std::string("\x1b[M !!a"), {Key::Press('A', 0, U'a')}},
  };
  // Each case runs twice: all bytes at once, then one byte per Feed with Next(false) after each,
  // and a final Next(true) to flush a held Escape. A broken sequence, a control byte inside one,
  // and the three bytes after "\x1b[M" must all be dropped without eating the key that follows.
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.what << ", all at once";
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (char byte : c.bytes) {
      decoder.Feed(std::string(1, byte));
      while (auto key = decoder.Next(false)) keys.push_back(*key);
    }
    while (auto key = decoder.Next(true)) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys) << c.what << ", a byte at a time";
  }
}

}  // namespace
}  // namespace host
