// Files copied into the plugin panel are sent: each as a message of its own, or all
// as attachments of one message, from the mailbox the panel stands in (or one chosen
// for this operation at the root).
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class SendContext;

// The host's PutFiles: 1 when every file was sent, -1 when cancelled or a message
// failed (its error shown). Directories are skipped; the items of the files that were
// sent lose PPIF_SELECTED. Item names are paths as the host gives them: absolute, or
// relative to the current folder (the terminal host makes it the files' folder).
// Sent from the sender's current mailbox, or with `choose_mailbox` (a panel at the
// root) from one chosen for this operation only.
int PutFilesOf(SendContext* send, bool choose_mailbox, PluginPanelItem* items, int count);

}  // namespace corvane
