// An IMAP4 BODYSTRUCTURE as the tree of parts the parts folder shows: types, sets,
// transfer encodings, sizes, file names (decoded as in a message) and section numbers,
// with the same limits on nesting and number of parts as a parsed message.
#pragma once

#include <string>

#include "plugin/mime/mime_part.h"
#include "plugin/net/imap.h"
#include "plugin/net/imap_value.h"

namespace corvane {

// The tree of a BODYSTRUCTURE value (a list): false when it is not one.
bool BodyFromStructure(const ImapValue& structure, MimePart* body);

// FETCH n BODYSTRUCTURE and its tree: the empty text, or the reason to show when the
// command failed or the server gave none that can be read.
std::string ReadBodyStructure(IMAP* imap, int number, MimePart* body);

}  // namespace corvane
