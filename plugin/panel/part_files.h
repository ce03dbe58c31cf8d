// Copying parts out of a message opened as a folder (F5), and viewing one (F3): a part
// is written decoded, byte for byte as it was sent; an attached message as the message
// it is. For viewing, text comes in the console code page and HTML as text.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class Corvane;

// GetFiles inside a message: 1 when every part was written, 0 on failure (shown), -1
// when the user cancelled.
int GetPartFiles(Corvane* panel, PluginPanelItem* items, int count, char* destination, int op_mode);

}  // namespace corvane
