// The transfer progress box: "done of total bytes" and the speed so far, redrawn at
// every update. Nothing is drawn before the first update; the screen is restored when
// the object goes.
#pragma once

#include <cstdint>

#include "plugin/shell/saved_screen.h"

namespace corvane {

// Bytes per second after `done` bytes in `elapsed_ms`: 0 for no time yet, to the
// millisecond for the first ten seconds, by whole seconds after that.
int TransferSpeed(int64_t done, uint32_t elapsed_ms);

class Progress {
 public:
  // `name` is a file name or a short label; the title is message 81 with it.
  Progress(int total, const char* name);
  // Draws "done of total" (done cut to total) with the speed. Gives 0.
  int Update(int64_t done);

 private:
  SavedScreen screen_;
  int total_;
  uint32_t start_;
  char title_[100];
  char status_[200];
};

}  // namespace corvane
