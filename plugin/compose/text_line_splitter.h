// Cuts a text that arrives in blocks of any size into the lines a body is sent as:
// LF, CR LF and a CR alone each end a line; a line longer than the limit comes in
// pieces of the limit, and a piece that fills the limit takes a line end that follows
// it at once, so that no empty line is made of it. In UTF-8 text a piece ends before a
// character that it cannot hold whole, which then begins the next piece. Where the
// blocks fall changes nothing, and no more than one piece is ever held, whatever the
// size of the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace corvane {

class TextLineSplitter {
 public:
  // Takes one line (without its line end); false stops the text there.
  using LineSink = std::function<bool(const char* text, size_t length)>;

  // `utf8`: the text is UTF-8, and no character is cut in two.
  TextLineSplitter(size_t limit, bool utf8, LineSink sink);

  // Hands every line the block completes to the sink; false when the sink refused one.
  bool Feed(const char* bytes, size_t length);
  // The text has ended: a last line without a line end goes to the sink.
  bool Finish();

 private:
  bool Emit(const char* text, size_t length) { return sink_(text, length); }
  // Hands over a piece of the limit's length; in UTF-8 text the bytes of a character it
  // cannot hold whole stay behind as the start of the next piece.
  bool EmitFull(const char* text);

  size_t limit_;
  bool utf8_;
  LineSink sink_;
  std::string piece_;         // the start of a line whose end has not arrived yet
  bool skip_lf_ = false;      // a CR ended the last line: an LF right after it belongs to it
  bool after_full_ = false;   // the last piece filled the limit: a line end right after it is its own
};

}  // namespace corvane
