// The header block of an outgoing message, written line by line onto the SMTP
// session (and into the saved copy), in this order: Date, From, Reply-To, To, CC,
// Organization, Subject, X-Mailer, Mime-Version, the content lines, the extra header
// lines of a header block, and the empty line. Values that are not ASCII are sent as
// encoded words (in the target set when it holds them, else UTF-8); attachment names
// also as RFC 2231 parameters.
#pragma once

#include "plugin/compose/outgoing_message.h"

namespace corvane {

class SendContext;

inline constexpr const char* kMailerName = "Corvane v0.1 (build 1)";

// The Content-Type, Content-Transfer-Encoding and Content-Disposition lines of an
// attachment whose file (its path as on disk) is `source_name`.
bool WriteAttachmentHeaders(SendContext* send, const char* source_name);

// True when a value that becomes part of a header line (the account's name, address
// and organisation, the recipients, the subject, the target set, an extra header
// line) holds a CR or LF: such a value would add lines of its own to the header.
bool HeaderValuesHoldLineBreak(const SendContext* send, const OutgoingMessage* message);

// Writes the header block for step 0 (a whole message; `source_name` names the
// attachment of kind 3, null for the editor's file) or step 1 (the head of a
// multipart message). False when a line could not be sent.
bool WriteHeaderBlock(SendContext* send, const OutgoingMessage* message, const char* source_name);

}  // namespace corvane
