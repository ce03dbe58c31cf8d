// The mailbox settings dialog.
#pragma once

#include "plugin/config/mailbox_account.h"

namespace corvane {

// Edits `record` in the mailbox settings dialog and saves it: a new mailbox is
// created, a renamed one moved to its new key, any other rewritten in place. Marking
// it default clears the flag of every other stored mailbox first. Gives 0 when
// something was saved, -1 when the user cancelled or the name was taken.
// The panel reloads its mailbox list afterwards.
int EditMailbox(MailboxAccount* record, bool is_new);

}  // namespace corvane
