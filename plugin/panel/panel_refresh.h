// Asking the host to read the plugin panel again and redraw it.
#pragma once

namespace corvane {

class Corvane;

// FCTL_UPDATEPANEL and then FCTL_REDRAWPANEL.
void RefreshPanel(Corvane* panel);

}  // namespace corvane
