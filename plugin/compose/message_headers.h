// The header block of an outgoing message, written line by line onto the SMTP
// session (and into the saved copy), in this order: Date, From, Reply-To, To, CC,
// Organization, Subject, X-Mailer, Mime-Version, the content lines, the extra header
// lines of a header block, and the empty line. Values are sent as 8-bit text in the
// target character set.
#pragma once

#include "plugin/compose/outgoing_message.h"

namespace corvane {

class SendContext;

inline constexpr const char* kMailerName = "Corvane v0.1 (build 1)";

// Converts a line in place from the console code page into the target set.
void ConvertHeaderLine(SendContext* send, const OutgoingMessage* message, char* line);

// True when a value that becomes part of a header line (the account's name, address
// and organisation, the recipients, the subject, the target set, an extra header
// line) holds a CR or LF: such a value would add lines of its own to the header.
bool HeaderValuesHoldLineBreak(const SendContext* send, const OutgoingMessage* message);

// Writes the header block for step 0 (a whole message; `source_name` names the
// attachment of kind 3, null for the editor's file) or step 1 (the head of a
// multipart message). False when a line could not be sent.
bool WriteHeaderBlock(SendContext* send, const OutgoingMessage* message, const char* source_name);

}  // namespace corvane
