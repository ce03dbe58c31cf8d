// Message items of a listing before their header is read: the file name of the
// number, the size, and "?" in the sender, date and subject columns.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

// C0 sender, C1 date, C2 subject, C3 the header block (empty until read).
bool MakePop3MessageItem(PluginPanelItem* item, int number, int size);
// C0 sender, C1 date, C2 subject, C3 the unique identifier ("0"), C4 the header block.
bool MakeImapMessageItem(PluginPanelItem* item, int number);

}  // namespace corvane
