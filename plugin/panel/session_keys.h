// The keys that act on the session of the open mailbox: taking back the deletion marks
// of a POP3 session, logging in anew, and reading an IMAP4 folder again.
#pragma once

namespace corvane {

class Corvane;

// F7 in a POP3 mailbox: RSET, so every message deleted in this session is back.
void ResetMarks(Corvane* panel);
// Ends the POP3 session (QUIT, which removes the marked messages) and logs in with a
// new one; on success the panel is read again. A failed login leaves the new session
// in place, not logged in, and is shown.
void Reconnect(Corvane* panel);

}  // namespace corvane
