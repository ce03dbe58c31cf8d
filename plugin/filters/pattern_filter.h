// The pattern filter command of a message list: selects or unselects the listed
// messages by their header lines, with one typed pattern or the rules of a filter
// file. Only the host panel's selection changes; nothing is fetched from the server.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

// Shows the filter dialog for the plugin panel `panel` and applies its choice.
void ApplyPatternFilter(HANDLE panel);

}  // namespace corvane
