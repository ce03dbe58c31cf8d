// The menu of filter files: every *.cvf file of the folder FILTERS beside the plugin
// library, listed by the names the files give themselves.
#pragma once

#include <cstddef>

#include "api/plugin_api.h"

namespace corvane {

// The library's folder, "FILTERS/" and a file name.
constexpr size_t kFilterPathSize = CORVANE_MODULE_NAME_SIZE + 8 + 256;

// Shows the menu for the library at `module_path` and gives 1 with the full path of
// the chosen file in `path` (kFilterPathSize bytes). Gives 0 when the user cancels,
// and when there is no filter file, after telling so (message 233).
int ChooseFilterFile(const char* module_path, char* path);

}  // namespace corvane
