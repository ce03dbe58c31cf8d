// The decoders of what messages carry: base64, the Q encoding, encoded words split out
// of a header value, and a whole header value decoded into the console code page
// through the panel's character sets (named by the value's own words and by the
// message's set). The first byte chooses the message set; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "plugin/compose/encoded_word.h"
#include "plugin/compose/q_encoding.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/base64.h"

using corvane_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  corvane_fuzz::FuzzHost();
  static corvane::Corvane* panel = new corvane::Corvane();
  static const char* const kSets[] = {nullptr, "koi8-r", "windows-1251", "iso-8859-1\"; format=flowed",
                                      "us-ascii", "", "utf-8", "x-unknown"};
  const char* message_set = kSets[data[0] % (sizeof(kSets) / sizeof(kSets[0]))];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t length = text.size();

  // Decoders write a terminated text of at most capacity bytes, however they are fed.
  for (size_t capacity : {size_t{1}, size_t{7}, length + 1}) {
    std::vector<char> out(capacity, '\x55');
    const size_t got = corvane::DecodeBase64(text.data(), length, out.data(), capacity);
    Require(got < capacity && out[got] == '\0');
    const size_t q = corvane::DecodeQ(text.data(), length, out.data(), capacity);
    Require(q < capacity && out[q] == '\0');
  }

  // Base64 gives back what it encoded.
  std::vector<char> encoded(corvane::Base64EncodedSize(length));
  corvane::EncodeBase64(data + 1, length, encoded.data(), encoded.size());
  std::vector<char> decoded(length + 1);
  const size_t back = corvane::DecodeBase64(encoded.data(), std::strlen(encoded.data()), decoded.data(), decoded.size());
  if (std::memchr(text.data(), '\0', length) == nullptr) {
    Require(back == length && std::memcmp(decoded.data(), text.data(), length) == 0);
  }

  // Every encoded word of the text, in small fields and in large ones.
  const std::string terminated = text.c_str();  // header values are terminated texts
  for (size_t field : {size_t{2}, size_t{80}}) {
    std::vector<char> charset(field), encoding(field), word(field * 4);
    const char* p = terminated.c_str();
    for (int i = 0; i < 64 && *p != '\0'; ++i) {
      const char* next = corvane::SplitEncodedWord(p, charset.data(), charset.size(), encoding.data(),
                                                   encoding.size(), word.data(), word.size());
      Require(next >= p && next <= terminated.c_str() + terminated.size());
      if (next == p) break;
      p = next;
    }
  }

  // The whole value, decoded in place: never longer than it was.
  std::vector<char> value(terminated.begin(), terminated.end());
  value.push_back('\0');
  corvane::DecodeHeaderText(panel->Charsets.get(), value.data(), value.size(), message_set);
  Require(std::strlen(value.data()) <= terminated.size());
  return 0;
}
