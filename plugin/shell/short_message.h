// A one-line status box shown while one protocol step runs: drawn when made, gone
// (the screen restored) when the object goes, however the step ends.
#pragma once

#include "plugin/shell/saved_screen.h"

namespace corvane {

class ShortMessage {
 public:
  explicit ShortMessage(int message_number);

 private:
  SavedScreen screen_;
};

}  // namespace corvane
