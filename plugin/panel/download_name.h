// Where a downloaded message goes: into a folder under a name of its own (the item's
// name, a running number, or the NameFormat pattern), or into one named file.
#pragma once

#include <cstddef>

#include "api/plugin_api.h"

namespace corvane {

inline constexpr size_t kDownloadPathSize = 1024;

struct DownloadDestination {
  char Path[kDownloadPathSize];  // a folder ending in "/", or a file
  bool IsFolder;
  bool AutoNumber;
};

// A destination ending in "/" or naming an existing folder is a folder (a "/" is then
// appended); anything else is the file every message is written to.
void ResolveDestination(const char* destination, bool auto_number, DownloadDestination* out);

// The file name of a message item. In a folder: with UseNameFt the expanded NameFormat
// (POP3 files get "." and Extension; with auto-numbering a number is added until the
// name is free); without it and with auto-numbering the next free number of the folder
// with Extension; otherwise the item's own name.
void DownloadFileName(const DownloadDestination& destination, bool pop3, const PluginPanelItem& item, char* path,
                      size_t capacity);

bool PathExists(const char* path);

}  // namespace corvane
