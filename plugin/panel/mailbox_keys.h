// The keys of the mailbox list: a new mailbox account, and editing the one under the
// cursor. The panel's mailbox list is read again afterwards.
#pragma once

namespace corvane {

class Corvane;

void NewMailbox(Corvane* panel);
void EditMailboxUnderCursor(Corvane* panel);

}  // namespace corvane
