#include "host/tui/window.h"

#include "host/tui/screen.h"

namespace host {

void RunModal(Screen& screen, Window& window, const HelpHandler& help) {
  Canvas background = screen.canvas();
  screen.PushWindow(&window);
  for (;;) {
    if (background.width() != screen.width() || background.height() != screen.height()) {
      // The terminal was resized (here or in a window over this one): what lies behind
      // is drawn again at the new size, not stretched.
      if (screen.RedrawBelow(&window)) background = screen.canvas();
      else background.Resize(screen.width(), screen.height());
      window.Relayout(screen.width(), screen.height());
    }
    screen.canvas() = background;
    window.Draw(screen.canvas());
    int x = 0, y = 0;
    bool cursor = window.Cursor(&x, &y);
    screen.SetCursor(x, y, cursor);
    screen.Show();
    Key key = screen.ReadKey();
    if (key.kind != Key::kPress) continue;
    if (key.Is(VK_F1) && help && !window.help().empty()) {
      screen.SetCursor(0, 0, false);
      help(window.help());
      continue;
    }
    if (window.Handle(key)) break;
  }
  screen.PopWindow();
  screen.SetCursor(0, 0, false);
  screen.canvas() = background;
  screen.Show();
}

}  // namespace host
