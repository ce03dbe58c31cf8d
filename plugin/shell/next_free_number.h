// Numbering of message files in a folder: downloads with auto-numbering and the saved
// copies of sent messages go on from the highest number already there.
#pragma once

namespace corvane {

// One more than the largest number that begins the name of a file with the extension
// of the Extension setting (compared without regard to case) in `folder` ("" for the
// current folder); 1 when there is none. With no extension set, names without a dot count.
long NextFreeNumber(const char* folder);

}  // namespace corvane
