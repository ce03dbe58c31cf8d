// The text of a multi-line POP3 reply, taken from its bytes as they arrive in pieces of
// any size: lines end in CR LF whatever ended them, a line that starts with ".." loses
// its first ".", a line that is a lone "." is dropped, and the "." line after a CR LF
// ends the reply. A piece boundary may fall anywhere, even inside ".\r\n" or "..".
#pragma once

#include <cstddef>
#include <vector>

namespace corvane {

class DotUnstuffer {
 public:
  // `after_crlf`: the status line ended in CR LF, so a "." line right after it ends an
  // empty reply.
  explicit DotUnstuffer(bool after_crlf) : after_crlf_(after_crlf) {}

  // Appends the text of `bytes` to *text, stopping right after the end of the reply.
  // Gives the bytes taken; fewer than `length` only when the reply ended.
  size_t Feed(const char* bytes, size_t length, std::vector<char>* text);
  bool done() const { return done_; }

 private:
  bool after_crlf_;        // the last line ended in CR LF
  bool line_start_ = true;  // nothing of the current line decided yet
  char head_[2] = {};       // ".", or ".\r", held at a line start until it is clear
  size_t head_length_ = 0;
  bool cr_held_ = false;    // a CR ended the last piece inside a line
  bool done_ = false;
};

}  // namespace corvane
