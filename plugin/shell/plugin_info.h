// What the host's menus offer: the disks-menu entry, the plugins-menu entry and the
// configuration entry.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

void FillPluginInfo(PluginInfo* info);

}  // namespace corvane
