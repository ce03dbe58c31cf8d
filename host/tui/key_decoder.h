// Turns the bytes a terminal sends into keys: UTF-8 characters, control characters,
// Alt (an Escape prefix), and the escape sequences of xterm-like terminals (CSI and
// SS3, with the modifier parameter), the Linux console and rxvt.
#pragma once

#include <optional>
#include <string>

#include "host/tui/key.h"

namespace host {

class KeyDecoder {
 public:
  void Feed(const std::string& bytes) { buffer_ += bytes; }
  // The next complete key. A lone Escape (or an unfinished sequence) is only given
  // when `flush` says that no more bytes came within the Escape delay.
  std::optional<Key> Next(bool flush);
  bool empty() const { return buffer_.empty(); }
  // An Escape or a sequence is still waiting for its end.
  bool waiting() const { return !buffer_.empty(); }

 private:
  // Decodes a key at buffer_[pos]; 0 when incomplete, else the bytes used.
  size_t Decode(size_t pos, Key* key, bool flush) const;
  size_t DecodeEscape(size_t pos, Key* key, bool flush) const;
  std::string buffer_;
};

}  // namespace host
