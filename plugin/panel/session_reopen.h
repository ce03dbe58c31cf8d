// A connection that was cut in the middle of a command (a time-out, the break key, a
// server that hung up) is never used again: whatever the server still sends would be
// read as the answer to the next command. The next action of the panel opens a new
// one instead.
#pragma once

namespace corvane {

class Corvane;

// When the panel stands in a mailbox whose connection was lost: a new session, logged
// in and, inside an IMAP4 folder, with that folder selected again. True when the panel
// has a working session (or is not in a mailbox); false, after showing why, when no new
// one could be had.
bool ReopenLostSession(Corvane* panel);

}  // namespace corvane
