// How IMAP4 folder names are shown as directory names in the panel, and back. The
// host treats ".." as the way up, and "." as the folder itself, so a folder of either
// name is shown with a "~" after it; a name that already is "." or ".." followed by
// tildes gets one more, so that every shown name leads back to exactly one folder.
#pragma once

#include <cstddef>

namespace corvane {

// The directory name for a folder's own name, cut to the capacity.
void ShownFolderName(const char* folder, char* shown, size_t capacity);

// The folder's own name for a directory name of the folder list.
void ServerFolderName(const char* shown, char* folder, size_t capacity);

}  // namespace corvane
