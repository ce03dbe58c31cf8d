// One POP3 message copied or moved into a file.
#pragma once

#include "api/plugin_api.h"
#include "plugin/net/mail_client.h"

namespace corvane {

// RETR of the item's message into `path`, dated like the message, written as it arrives.
// A reply with fewer bytes than the item's size (the one LIST announced), a failed
// transfer or a failed write leaves no file. When moving, the
// message is marked deleted on the server only after its file was written whole,
// flushed to disk and closed. Gives 1 to go on with the next item, 0 to stop (the
// failure shown, unless it is a DELE failure in silent mode).
int DownloadPop3Message(MailClient* pop3, const PluginPanelItem& item, const char* path, bool move, int op_mode);

}  // namespace corvane
