/*
 * Makes the host reread the plugin's items and then redraw the panel, in that order, so the redraw
 * shows the new listing.
 */
#include "plugin/panel/panel_refresh.h"

#include "api/plugin_api.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/startup.h"

namespace corvane {

void RefreshPanel(Corvane* panel) {
  Startup.Control(panel->handle(), FCTL_UPDATEPANEL, nullptr);
  Startup.Control(panel->handle(), FCTL_REDRAWPANEL, nullptr);
}

}  // namespace corvane
