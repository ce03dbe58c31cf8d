/*
 * Keeps the canvas and paints it through the terminal, holding paints to one per kFrameMs.
 * ShowSoon paints only when a frame has passed since the last paint; otherwise it marks a paint as
 * waiting, which the next Show, a later ShowSoon or ReadKey carries out. RedrawBelow rebuilds the
 * backdrop and the windows in the order they were pushed.
 */
#include "host/tui/screen.h"

#include "host/tui/terminal.h"
#include "host/tui/terminal_input.h"
#include "host/tui/window.h"

namespace host {

Screen::Screen(Terminal* terminal, TerminalInput* input) : terminal_(terminal), input_(input) {
  // Without a terminal the canvas is 80 by 25.
  canvas_.Resize(terminal ? terminal->width() : 80, terminal ? terminal->height() : 25);
}

void Screen::Paint() {
  ++paints_;
  waiting_paint_ = false;
  last_paint_ = clock_();
  if (terminal_ != nullptr) terminal_->Paint(canvas_);
}

void Screen::Show() { Paint(); }

void Screen::ShowSoon() {
  auto now = clock_();
  // Painted at t=0, a ShowSoon at t=30 ms only waits (30 < 40); one at t=45 ms paints.
  if (now - last_paint_ >= std::chrono::milliseconds(kFrameMs)) {
    Paint();
  } else {
    waiting_paint_ = true;
  }
}

Key Screen::ReadKey(int timeout_ms) {
  // A waiting paint is flushed before blocking, so the user sees the latest state while a key is
  // awaited.
  if (waiting_paint_) Paint();
  // Without input, Escape lets modal loops end.
  if (input_ == nullptr) return Key::Press(VK_ESCAPE);
  Key key = input_->Read(timeout_ms);
  if (key.kind == Key::kResize && terminal_ != nullptr) {
    terminal_->UpdateSize();
    canvas_.Resize(terminal_->width(), terminal_->height());
  }
  return key;
}

void Screen::SetCursor(int x, int y, bool visible) {
  if (terminal_ != nullptr) terminal_->SetCursor(x, y, visible);
}

void Screen::Invalidate() {
  if (terminal_ != nullptr) terminal_->Invalidate();
}

void Screen::Resize(int width, int height) { canvas_.Resize(width, height); }

bool Screen::RedrawBelow(const Window* window) {
  if (!backdrop_) return false;
  backdrop_(canvas_);
  // Bottom window first; stopping at `window` means null draws every window.
  for (Window* below : windows_) {
    if (below == window) break;
    below->Relayout(width(), height());
    below->Draw(canvas_);
  }
  return true;
}

}  // namespace host
