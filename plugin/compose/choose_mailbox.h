// The mailbox a message is sent from, when the sender stands in none.
#pragma once

namespace corvane {

class SendContext;

// Makes one of the sender's mailboxes current: the only one without asking, else the
// one chosen from a menu that preselects the default. 0 when one was made current, 1
// when there is none or the user cancelled.
int ChooseMailbox(SendContext* send);

}  // namespace corvane
