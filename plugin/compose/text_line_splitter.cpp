#include "plugin/compose/text_line_splitter.h"

#include <string_view>
#include <utility>

#include "platform/text_conversion.h"

namespace corvane {

namespace {

// The first CR or LF in [at, end), or end.
const char* FindLineEnd(const char* at, const char* end) {
  for (; at < end; ++at) {
    if (*at == '\n' || *at == '\r') return at;
  }
  return end;
}

}  // namespace

TextLineSplitter::TextLineSplitter(size_t limit, bool utf8, LineSink sink)
    : limit_(limit), utf8_(utf8), sink_(std::move(sink)) {
  piece_.reserve(limit_);
}

bool TextLineSplitter::EmitFull(const char* text) {
  // A piece that is all one unfinished character (not UTF-8 after all) goes whole.
  size_t tail = utf8_ ? platform::Utf8UnfinishedTail(std::string_view(text, limit_)) : 0;
  if (tail == limit_) tail = 0;
  if (!Emit(text, limit_ - tail)) return false;
  // A piece cut short of the limit is followed by its own tail, never by a line end.
  after_full_ = tail == 0;
  std::string rest(text + limit_ - tail, tail);
  piece_.swap(rest);
  return true;
}

bool TextLineSplitter::Feed(const char* bytes, size_t length) {
  const char* at = bytes;
  const char* const end = bytes + length;
  while (at < end) {
    if (skip_lf_) {
      skip_lf_ = false;
      if (*at == '\n') {
        ++at;
        continue;
      }
    }
    if (after_full_) {
      after_full_ = false;
      if (*at == '\n' || *at == '\r') {
        skip_lf_ = *at == '\r';
        ++at;
        continue;
      }
    }
    // The line (or the piece of it that fits) ends at the first line end or at the
    // limit, whichever comes first.
    const size_t room = limit_ - piece_.size();
    const char* stop = at + (static_cast<size_t>(end - at) < room ? static_cast<size_t>(end - at) : room);
    const char* line_end = FindLineEnd(at, stop);
    if (line_end < stop) {
      bool sent;
      if (piece_.empty()) {
        sent = Emit(at, static_cast<size_t>(line_end - at));
      } else {
        piece_.append(at, line_end);
        sent = Emit(piece_.data(), piece_.size());
        piece_.clear();
      }
      if (!sent) return false;
      skip_lf_ = *line_end == '\r';
      at = line_end + 1;
      continue;
    }
    if (static_cast<size_t>(stop - at) == room) {
      // A full piece.
      bool sent;
      if (piece_.empty()) {
        sent = EmitFull(at);
      } else {
        piece_.append(at, stop);
        const std::string full = std::move(piece_);
        sent = EmitFull(full.data());
      }
      if (!sent) return false;
      at = stop;
      continue;
    }
    // The block ends inside the line: the rest waits for the next block.
    piece_.append(at, stop);
    at = stop;
  }
  return true;
}

bool TextLineSplitter::Finish() {
  skip_lf_ = after_full_ = false;
  if (piece_.empty()) return true;
  const bool sent = Emit(piece_.data(), piece_.size());
  piece_.clear();
  return sent;
}

}  // namespace corvane
