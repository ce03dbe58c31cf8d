#include "plugin/compose/source_lines.h"

namespace corvane {

int SourceLines::Get() {
  if (pending_count_ > 0) return pending_[--pending_count_];
  return std::getc(file_);
}

int64_t SourceLines::Position() const {
  return static_cast<int64_t>(ftello(file_)) - pending_count_;
}

bool SourceLines::TakeLineEnd(int c) {
  if (c == '\n') return true;
  if (c != '\r') return false;
  int next = Get();
  if (next == '\n') return true;
  if (next != EOF) Unget(next);
  return cr_ends_line_;
}

bool SourceLines::Next(char* buffer, size_t max, size_t* length) {
  size_t n = 0;
  bool any = false;
  for (;;) {
    int c = Get();
    if (c == EOF) break;
    any = true;
    if (TakeLineEnd(c)) break;
    buffer[n++] = static_cast<char>(c);
    if (n == max) {
      // A full piece: a line end that follows at once belongs to it.
      int next = Get();
      if (next != EOF && !TakeLineEnd(next)) {
        // A CR that ends no line: it and what was read after it wait for the next piece.
        if (next == '\r' && pending_count_ == 1) {
          int after = pending_[0];
          pending_count_ = 0;
          Unget(after);
          Unget('\r');
        } else {
          Unget(next);
        }
      }
      break;
    }
  }
  buffer[n] = '\0';
  *length = n;
  return any;
}

}  // namespace corvane
