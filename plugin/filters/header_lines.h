// The header lines of a message's raw header text, one at a time, as the pattern
// filters match them.
#pragma once

#include <cstddef>
#include <vector>

namespace corvane {

// Lines end with CR LF. A line that begins with a space or a tab continues the line
// before it: the CR LF is dropped and the continuation, with its blank, appended. A
// line is complete once its CR LF is followed by anything but a space or a tab, so a
// last line without CR LF is never given. The empty line that ends a header ends the
// walk: what follows it (a body, or the rest of a server's answer) is no header.
class HeaderLines {
 public:
  // Works on a copy of `text`, lowered (A to Z only) when `lower_case` is set.
  HeaderLines(const char* text, bool lower_case);
  // The next header line, valid until the next call; null at the end.
  const char* Next();

 private:
  std::vector<char> text_;  // the copy, joined lines written over it in place
  size_t read_ = 0;
};

}  // namespace corvane
