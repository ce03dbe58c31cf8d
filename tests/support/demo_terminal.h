// The demo's console host under tmux, for the end-to-end tests that use Corvane as a
// newcomer would: the host started as `make demo` starts it, on a registry and data
// home that a DemoSetup filled, and the cursor moved by keys to a named item.
#pragma once

#include <string>
#include <vector>

#include "tests/support/demo_setup.h"
#include "tests/support/tmux_session.h"

namespace corvane_test {

// The shell command that starts the console host as the demo does.
std::string DemoHostCommand(const std::string& files_folder);

// The status line of a panel (0 left, 1 right): the current item's name and details.
std::string PanelStatus(const TmuxSession& session, int side);

// Moves the cursor of the active panel, on `side`, to the item `name` with Home and
// Down, one key at a time, watching the panel's status line; false when it is not
// reached.
bool CursorTo(TmuxSession& session, int side, const std::string& name);

// The Message-IDs of a folder of the demo mailbox in the order of their sequence
// numbers, as a session of its own sees them.
std::vector<std::string> DemoFolderIds(DemoSetup& demo, const std::string& folder);

}  // namespace corvane_test
