// A modal window (dialog, menu, message box, viewer, editor, help) and the loop that
// runs it over whatever is on the screen, restoring that when it closes.
#pragma once

#include <functional>
#include <string>

#include "host/tui/canvas.h"
#include "host/tui/key.h"

namespace host {

class Screen;

class Window {
 public:
  virtual ~Window() = default;
  // Draws the window over the background already on the canvas.
  virtual void Draw(Canvas& canvas) = 0;
  // Handles a key; true when the window is done.
  virtual bool Handle(const Key& key) = 0;
  // The screen has a new size: a centred window centres itself again.
  virtual void Relayout(int screen_width, int screen_height) {
    (void)screen_width;
    (void)screen_height;
  }
  // The help topic F1 shows; empty for none.
  virtual std::string help() const { return {}; }
  // Where the terminal cursor goes; false hides it.
  virtual bool Cursor(int* x, int* y) const {
    (void)x;
    (void)y;
    return false;
  }
};

// Shows a help topic (F1) over the window.
using HelpHandler = std::function<void(const std::string& topic)>;

// Runs the window until it is done; the canvas is restored to what it was.
void RunModal(Screen& screen, Window& window, const HelpHandler& help = {});

}  // namespace host
