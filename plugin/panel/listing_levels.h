// The listing of each level; see listing.h for the results.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class Corvane;

int ListMailboxes(Corvane* panel, PluginPanelItem** items, int* count);
int ListPop3Messages(Corvane* panel, PluginPanelItem** items, int* count, int op_mode);
int ListFolders(Corvane* panel, PluginPanelItem** items, int* count, int op_mode);
int ListImapMessages(Corvane* panel, PluginPanelItem** items, int* count);

// Switches the host's panel to the view mode unless it is there already.
void EnsureViewMode(Corvane* panel, int mode);

}  // namespace corvane
