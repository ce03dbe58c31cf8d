// The mailbox settings dialog.
#pragma once

#include "plugin/config/mailbox_account.h"

namespace corvane {

// Edits `record` in the mailbox settings dialog and saves it: a new mailbox is
// created, a renamed one moved to its new key, any other rewritten in place. Marking
// it default clears the flag of every other stored mailbox first. Gives 0 when
// something was saved, -1 when the user cancelled. A name already taken by another
// mailbox is refused (message 15) and the dialog asked again with the entries kept.
// Switching between POP3 and IMAP4 moves a port that still holds the old protocol's
// well-known port to the new one's.
// The panel reloads its mailbox list afterwards.
int EditMailbox(MailboxAccount* record, bool is_new);

}  // namespace corvane
