// Turns an outgoing message into one SMTP transaction: the session of the sending
// mailbox, the envelope, the header block, the body and attachments, the end of data,
// QUIT. Nothing is assembled in memory: every line goes out as it is made, and into
// the saved copy.
//
// A multipart message is written in steps (PartState): the head, the text part, one
// step per attachment, the end. A step that fails ends the message there: its error
// has been shown, the session is closed and the saved copy removed, and no later step
// of the same message sends anything.
#pragma once

#include <cstdint>

#include "plugin/compose/outgoing_message.h"

namespace corvane {

class SendContext;

// Sends one message from the file (null: the editor text) of `size` bytes (0: the
// file's own size, or the editor text's). 0 on success, non-zero on failure.
int SendMessage(SendContext* send, OutgoingMessage* message, const char* file_name, int64_t size);

// Performs the step named by PartState. 0 on success, -1 on failure.
int WriteMessagePart(SendContext* send, OutgoingMessage* message, const char* file_name, int64_t size);

// Ends whatever is left of a message: the saved copy is removed if still open and
// the session released, without a word to the server.
void AbandonMessage(SendContext* send);

}  // namespace corvane
