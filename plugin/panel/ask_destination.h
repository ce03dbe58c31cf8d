// The copy or move dialog of a download: where the messages go, and whether files
// are numbered automatically.
#pragma once

#include <cstddef>

namespace corvane {

// The destination text: what the dialog's edit holds.
inline constexpr size_t kDestinationSize = 512;

// Shows the dialog with `destination` (a folder gets a "/" appended when it lacks
// one). OK gives 0 with the edited text in `chosen` (kDestinationSize bytes) and the
// auto-numbering choice; anything else gives 1.
int AskDestination(bool move, const char* destination, char* chosen, bool* auto_number);

}  // namespace corvane
