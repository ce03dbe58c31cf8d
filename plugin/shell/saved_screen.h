// The whole screen as a status window found it, given back when the window goes, on
// every path out of the operation that showed it.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class SavedScreen {
 public:
  SavedScreen();   // SaveScreen of the whole screen
  ~SavedScreen();  // RestoreScreen
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  HANDLE screen_;
};

// Draws a box of the given items (the first is the title) without buttons; the host
// returns at once and leaves it on the screen.
void DrawStatusBox(const char* const* items, int count);

}  // namespace corvane
