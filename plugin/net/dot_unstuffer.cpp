/*
 * Feed walks each piece once, copying the runs between line feeds straight into the text. Between
 * calls it keeps only a few flags: whether the current line is still undecided, the "." or ".\r"
 * held at its start, a CR that ended the last piece, and whether the last line ended in CR LF.
 * Every step either consumes bytes or moves to a state that will.
 */
#include "plugin/net/dot_unstuffer.h"

#include <cstring>

namespace corvane {

namespace {

void Append(std::vector<char>* text, const char* bytes, size_t length) { text->insert(text->end(), bytes, bytes + length); }

}  // namespace

size_t DotUnstuffer::Feed(const char* bytes, size_t length, std::vector<char>* text) {
  size_t i = 0;
  while (i < length && !done_) {
    const char c = bytes[i];
    // A byte other than "." decides the line as ordinary; the loop continues without consuming it,
    // so the copying scan below takes it.
    if (line_start_ && head_length_ == 0) {
      if (c != '.') {
        line_start_ = false;
        continue;
      }
      head_[head_length_++] = '.';
      ++i;
      continue;
    }
    if (line_start_ && head_length_ == 1) {
      if (c == '.') {  // stuffed: the line goes on after its first "."
        Append(text, ".", 1);
        ++i;
      } else if (c == '\n') {  // a lone "." after a bare line feed: dropped
        ++i;
        after_crlf_ = false;
        head_length_ = 0;
        continue;
      } else if (c == '\r') {
        head_[head_length_++] = '\r';
        ++i;
        continue;
      } else {
        Append(text, ".", 1);
      }
      head_length_ = 0;
      line_start_ = false;
      continue;
    }
    if (line_start_) {  // ".\r" held
      head_length_ = 0;
      if (c == '\n') {
        ++i;
        // Example: after "a\r\n" comes ".\r\n"; after_crlf_ is true, so this LF sets done_ and
        // Feed returns the count just past it.
        if (after_crlf_) {
          done_ = true;
          break;
        }
        after_crlf_ = true;  // a lone "." line, dropped
        continue;
      }
      Append(text, ".\r", 2);
      line_start_ = false;
      continue;
    }
    if (cr_held_) {
      cr_held_ = false;
      if (c == '\n') {
        Append(text, "\r\n", 2);
        ++i;
        after_crlf_ = true;
        line_start_ = true;
      } else {
        Append(text, "\r", 1);
      }
      continue;
    }
    const void* lf = std::memchr(bytes + i, '\n', length - i);
    if (lf == nullptr) {
      size_t end = length;
      // A CR at the end of a piece may begin a CR LF split across two pieces, so it is held until
      // the next byte shows which.
      if (bytes[end - 1] == '\r') {
        --end;
        cr_held_ = true;
      }
      Append(text, bytes + i, end - i);
      i = length;
      break;
    }
    const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - bytes);
    // A CR right before the LF is left out and CR LF appended in its place, so a bare LF also
    // comes out as CR LF.
    after_crlf_ = at > i && bytes[at - 1] == '\r';
    Append(text, bytes + i, at - i - (after_crlf_ ? 1 : 0));
    Append(text, "\r\n", 2);
    i = at + 1;
    line_start_ = true;
  }
  return i;
}

}  // namespace corvane
