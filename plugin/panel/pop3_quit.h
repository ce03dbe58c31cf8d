// Ending a POP3 session, which is when the server removes the messages marked deleted.
#pragma once

#include "plugin/net/mail_client.h"

namespace corvane {

// QUIT. When it fails while messages are marked deleted, says once that they may still
// be on the server; otherwise a failed QUIT loses nothing and is not shown (the server
// ends the session on its own, and a failure that ended it was shown already).
void QuitPop3(MailClient* pop3);

}  // namespace corvane
