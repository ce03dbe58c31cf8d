// The host's GetFiles: messages copied or moved out of the panel into files.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class Corvane;

// Downloads the items into `destination` (the host's buffer of CORVANE_DEST_PATH_SIZE
// bytes, which receives the destination the user chose). Gives 1 when every item was
// handled, 0 on a failure or when nothing was done, -1 when the user cancelled.
int GetFilesOf(Corvane* panel, PluginPanelItem* items, int count, int move, char* destination, int op_mode);

}  // namespace corvane
