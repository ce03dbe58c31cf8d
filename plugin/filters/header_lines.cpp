#include "plugin/filters/header_lines.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

HeaderLines::HeaderLines(const char* text, bool lower_case) {
  if (text == nullptr) text = "";
  text_.assign(text, text + std::strlen(text) + 1);
  if (lower_case) LowerAscii(text_.data());
}

const char* HeaderLines::Next() {
  const size_t size = text_.size() - 1;  // without the closing NUL
  auto line_end_at = [&](size_t i) { return i + 1 < size && text_[i] == '\r' && text_[i + 1] == '\n'; };
  if (read_ >= size || line_end_at(read_)) {
    read_ = size;
    return nullptr;
  }
  // Joined lines only ever shrink, so the line is written over the copy as it is read.
  const size_t start = read_;
  size_t write = read_;
  size_t piece = read_;
  for (;;) {
    size_t end = piece;
    while (end + 1 < size && !line_end_at(end)) ++end;
    if (!line_end_at(end)) {
      read_ = size;
      return nullptr;
    }
    std::memmove(&text_[write], &text_[piece], end - piece);
    write += end - piece;
    piece = end + 2;
    if (piece < size && (text_[piece] == ' ' || text_[piece] == '\t')) continue;
    text_[write] = '\0';
    read_ = piece;
    return &text_[start];
  }
}

}  // namespace corvane
