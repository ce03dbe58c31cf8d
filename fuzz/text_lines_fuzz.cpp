// The lines of a text read in blocks: the first bytes choose the longest piece, UTF-8
// or not, and where the blocks end; the rest is the text. The lines must be the same
// as when the text arrives in one block, and as when it arrives a byte at a time; no
// piece holds a line end or passes the limit; in UTF-8 mode a text of whole characters
// gives pieces of whole characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/require.h"
#include "platform/text_conversion.h"
#include "plugin/compose/text_line_splitter.h"

using corvane_fuzz::Require;

namespace {

std::vector<std::string> Split(std::string_view text, size_t limit, bool utf8, const std::vector<size_t>& blocks) {
  std::vector<std::string> lines;
  corvane::TextLineSplitter splitter(limit, utf8, [&](const char* bytes, size_t length) {
    lines.emplace_back(bytes, length);
    return true;
  });
  size_t at = 0;
  for (size_t i = 0; at < text.size(); ++i) {
    size_t length = blocks.empty() ? text.size() : blocks[i % blocks.size()];
    if (length > text.size() - at) length = text.size() - at;
    Require(splitter.Feed(text.data() + at, length));
    at += length;
  }
  Require(splitter.Finish());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t limit = 4 + data[0] % 29;
  const bool utf8 = (data[1] & 1) != 0;
  const std::vector<size_t> blocks = {1u + data[2] % 17, 1u + data[3] % 61};
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

  const std::vector<std::string> whole = Split(text, limit, utf8, {});
  Require(Split(text, limit, utf8, blocks) == whole);
  Require(Split(text, limit, utf8, {1}) == whole);
  const bool valid = platform::IsValidUtf8(text);
  for (const std::string& line : whole) {
    Require(line.size() <= limit);
    Require(line.find_first_of("\r\n") == std::string::npos);
    if (utf8 && valid) Require(platform::IsValidUtf8(line));
  }
  return 0;
}
