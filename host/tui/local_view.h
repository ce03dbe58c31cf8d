// A local panel as the terminal shows it. The rows (names, kinds, sizes, dates) change
// only when the folder is read or sorted again, and are made then; the rest (the
// selection marks and their summary, the cursor, the title and the status line) is
// brought up to date on every draw, over the same rows.
#pragma once

#include "host/tui/local_panel.h"
#include "host/tui/panel_view.h"

namespace host {

// The rows, without the selection: the costly part in a folder of many thousand files.
void FillLocalRows(const LocalPanel& panel, PanelView* view);
// What changes between draws over rows FillLocalRows made of the same entries.
void UpdateLocalView(const LocalPanel& panel, PanelView* view);

}  // namespace host
