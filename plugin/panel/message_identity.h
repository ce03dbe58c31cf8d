// Whether a message number of the listing still names the same message on the server.
// Numbers shift when another client expunges messages and the session learns of it (a
// keep-alive NOOP, for one); the unique identifier does not.
#pragma once

#include "plugin/net/imap.h"

namespace corvane {

// True when message `number` of the selected folder has the unique identifier `uid`.
bool MessageHasUid(IMAP* imap, int number, long uid);

}  // namespace corvane
