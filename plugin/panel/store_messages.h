// Files copied into an IMAP4 folder: those that are mail messages (such as the files
// F5 saved) may be stored in the folder as they are, with their own date, instead of
// being sent. Every other file, and every file copied anywhere else, is sent as before.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class Corvane;

// The host's PutFiles: asks whether message files go into the folder or out as mail
// when the panel stands in an IMAP4 folder and some of the files are messages; sends
// the rest (PutFilesOf). 1 when everything was stored or sent, 0 on a failure (shown),
// -1 when the user cancelled.
int PutOrStoreFiles(Corvane* panel, PluginPanelItem* items, int count);

}  // namespace corvane
