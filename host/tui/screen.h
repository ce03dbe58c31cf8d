// The screen as the user-interface thread sees it: the canvas now on show, the
// terminal it is painted on and the keyboard. Boxes drawn while a plugin works
// (progress, status) are painted at most kFrameMs apart, the latest state winning,
// so that a plugin reporting progress tens of thousands of times a second is not
// slowed down by the terminal.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "host/tui/canvas.h"
#include "host/tui/key.h"

namespace host {

class Terminal;
class TerminalInput;
class Window;

class Screen {
 public:
  static constexpr int kFrameMs = 40;

  // Either may be null (tests, benchmarks): then nothing is painted or read.
  Screen(Terminal* terminal, TerminalInput* input);

  Canvas& canvas() { return canvas_; }
  int width() const { return canvas_.width(); }
  int height() const { return canvas_.height(); }

  // Paints the canvas now.
  void Show();
  // Paints the canvas unless it was painted less than kFrameMs ago; then the paint
  // waits for the next Show, ShowSoon or ReadKey.
  void ShowSoon();
  // Paints what waits, then the next key. A resize updates the canvas size (keeping
  // what fits) and gives Key::Resize() so the caller redraws.
  Key ReadKey(int timeout_ms = -1);
  void SetCursor(int x, int y, bool visible);
  // After something else wrote to the terminal: the next paint sends every cell.
  void Invalidate();
  // Another size, as after a resize (tests).
  void Resize(int width, int height);
  TerminalInput* input() { return input_; }

  // What lies under every window (the panels), drawn again after a resize; windows
  // open over it are stacked, so that a resize redraws each in its new place.
  using Backdrop = std::function<void(Canvas&)>;
  void SetBackdrop(Backdrop backdrop) { backdrop_ = std::move(backdrop); }
  void PushWindow(Window* window) { windows_.push_back(window); }
  void PopWindow() {
    if (!windows_.empty()) windows_.pop_back();
  }
  // Draws the backdrop and the windows below `window` (all when null) on the canvas
  // at its present size; false, with the canvas untouched, when there is no backdrop.
  bool RedrawBelow(const Window* window);
  long paints() const { return paints_; }
  // The clock frames are measured with (tests).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

 private:
  void Paint();
  Terminal* terminal_;
  TerminalInput* input_;
  Backdrop backdrop_;
  std::vector<Window*> windows_;
  Canvas canvas_;
  bool waiting_paint_ = false;
  std::chrono::steady_clock::time_point last_paint_{};
  long paints_ = 0;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace host
