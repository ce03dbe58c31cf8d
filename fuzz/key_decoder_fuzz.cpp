// The bytes a terminal sends, turned into keys. The same bytes are decoded as one read
// and as reads of a few bytes each (the first byte of the input sets how many): a
// terminal's bytes reach the program split wherever the system likes, so both must
// give the same keys. The decoder must also use up every byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/support/require.h"
#include "host/tui/key_decoder.h"

using corvane_fuzz::Require;

namespace {

std::vector<host::Key> Decode(const std::string& bytes, size_t piece) {
  host::KeyDecoder decoder;
  std::vector<host::Key> keys;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    decoder.Feed(bytes.substr(at, piece));
    while (std::optional<host::Key> key = decoder.Next(false)) {
      keys.push_back(*key);
      Require(keys.size() <= bytes.size());
    }
  }
  // No more bytes within the Escape delay.
  while (std::optional<host::Key> key = decoder.Next(true)) {
    keys.push_back(*key);
    Require(keys.size() <= bytes.size());
  }
  Require(decoder.empty());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 4 + 1;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<host::Key> whole = Decode(bytes, bytes.size() + 1);
  const std::vector<host::Key> split = Decode(bytes, piece);
  Require(whole == split);
  return 0;
}
