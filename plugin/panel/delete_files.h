// The host's DeleteFiles: mailbox accounts at the root, messages in a POP3 mailbox or
// an IMAP4 folder, folders in an IMAP4 folder list.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class Corvane;

// TRUE when every item was deleted, FALSE on a refusal or failure.
int DeleteFilesOf(Corvane* panel, PluginPanelItem* items, int count, int op_mode);

}  // namespace corvane
