/*
 * Wraps the host's screen save and restore in a scoped object and draws status boxes through the
 * host's message call, skipping each call the host did not supply.
 */
#include "plugin/shell/saved_screen.h"

#include "plugin/shell/startup.h"

namespace corvane {

SavedScreen::SavedScreen() : screen_(nullptr) {
  if (Startup.SaveScreen != nullptr) screen_ = Startup.SaveScreen(0, 0, -1, -1);
}

SavedScreen::~SavedScreen() {
  if (Startup.RestoreScreen != nullptr) Startup.RestoreScreen(screen_);
}

void DrawStatusBox(const char* const* items, int count) {
  if (Startup.Message != nullptr) Startup.Message(Startup.ModuleNumber, 0, nullptr, items, count, 0);
}

}  // namespace corvane
