// The plugin panel as the terminal shows it: the items of the host's plugin panel in
// the panel's order, and the view of its current view mode
// (columns, widths, titles, title, status line, selection summary).
#pragma once

#include <vector>

#include "host/core/plugin_panel.h"
#include "host/tui/panel_sort.h"
#include "host/tui/panel_view.h"

namespace host {

// Indexes into the panel's items in display order: ".." first, folders before files,
// then in the order asked for (SM_UNSORTED keeps the plugin's order).
std::vector<int> PluginDisplayOrder(const PluginPanel& panel, const PanelSort& sort);

// Fills the view; the mode is the panel's view mode when the plugin describes it.
// The same as FillPluginRows followed by UpdatePluginView.
void FillPluginView(const PluginPanel& panel, const std::vector<int>& order, PanelView* view);
// The rows' texts, sizes and times, which change only with the listing or the order:
// the costly part, done once per listing rather than on every draw.
void FillPluginRows(const PluginPanel& panel, const std::vector<int>& order, PanelView* view);
// What changes between draws over the same rows: title, columns, the selection, the
// current row, the status line and the selection summary.
void UpdatePluginView(const PluginPanel& panel, const std::vector<int>& order, PanelView* view);

// Seconds since 1970 of a file time, -1 for a zero time.
int64_t UnixTime(const FILETIME& time);
FILETIME FileTimeOf(int64_t unix_seconds);

// The mode of the panel's view mode, or nullptr when the plugin gives none.
const PanelModeInfo* CurrentMode(const PluginPanel& panel);

}  // namespace host
