// Lines of a source file to be sent, read byte by byte so that the read position is
// known after every line (a header block tells where the body begins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace corvane {

class SourceLines {
 public:
  // With `cr_ends_line` a CR on its own ends a line as LF and CR LF do; otherwise
  // only LF does (a CR before it belongs to the line end).
  SourceLines(std::FILE* file, bool cr_ends_line) : file_(file), cr_ends_line_(cr_ends_line) {}

  // The next line without its line end, at most `max` bytes (a longer line arrives in
  // pieces), into `buffer` of max + 1 bytes, terminated. A piece that fills `max`
  // exactly takes the line end that follows it, so no empty line is made of it.
  // False at the end of the file with nothing read.
  bool Next(char* buffer, size_t max, size_t* length);

  // The offset of the first byte not yet taken.
  int64_t Position() const;

 private:
  int Get();
  void Unget(int c) { pending_[pending_count_++] = c; }
  // True when `c`, just read, begins a line end; the whole line end is then taken.
  // Otherwise nothing more is taken than `c`.
  bool TakeLineEnd(int c);

  std::FILE* file_;
  bool cr_ends_line_;
  int pending_[2] = {EOF, EOF};  // bytes read ahead, the last one first out
  int pending_count_ = 0;
};

}  // namespace corvane
