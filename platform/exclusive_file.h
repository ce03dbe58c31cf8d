// A file that one opener at a time appends to: opened with an exclusive lock that is
// held until it is closed, so a second opener, in this process or another, is refused
// and two writers never interleave their entries.
#pragma once

#include <cstddef>

namespace platform {

// Opens the file for appending, creating it (mode 0600) when missing and keeping what
// it holds. -1 when it cannot be opened or another opener holds it.
int OpenExclusiveAppend(const char* path);

// Appends the pieces as one write (repeated only for what a short write left); false
// when not everything could be written.
struct Piece {
  const void* data;
  size_t length;
};
bool AppendPieces(int fd, const Piece* pieces, int count);

void CloseExclusive(int fd);

}  // namespace platform
