// Temporary files in $TMPDIR (default /tmp).
#pragma once

#include <string>

namespace platform {

// Creates a new empty file whose name starts with the prefix and returns its path;
// the empty string when none could be created.
std::string CreateTempFile(const char* prefix);

}  // namespace platform
