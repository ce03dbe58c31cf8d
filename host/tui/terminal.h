// The terminal's screen through ncursesw: started in raw mode (so that Ctrl+C is a
// key, not a signal), painted from a canvas, and given back as it was at the end.
// Only the user-interface thread uses it.
#pragma once

#include <cstdio>

#include "host/tui/canvas.h"

namespace host {

class Terminal {
 public:
  // Starts ncurses on the process's terminal; false, with stderr told why, when
  // standard input or output is no terminal.
  bool Start();
  // Starts ncurses on a terminal type and an output stream (benchmarks).
  bool StartOn(const char* type, FILE* out, FILE* in);
  ~Terminal();

  int width() const;
  int height() const;
  // Reads the size from the terminal after SIGWINCH.
  void UpdateSize();
  // Shows the canvas: only cells that differ from what was shown are sent.
  void Paint(const Canvas& canvas);
  // The next paint sends every cell (after something else wrote to the terminal).
  void Invalidate();
  void SetCursor(int x, int y, bool visible);
  long paints() const { return paints_; }

 private:
  void Setup();
  bool started_ = false;
  void* screen_ = nullptr;  // SCREEN* when started with StartOn
  Canvas shown_;
  bool full_ = true;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool cursor_visible_ = false;
  long paints_ = 0;
  // How each role is shown: curses attributes and colour pair.
  struct Look {
    unsigned long attributes = 0;
    short pair = 0;
  };
  Look looks_[static_cast<int>(Color::kCount)];
};

}  // namespace host
