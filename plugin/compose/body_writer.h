// The body of a single-part message, or one part of a multipart message, read from
// its source in blocks and written onto the SMTP session as it is read: text kinds as
// lines converted into the target set, the other kinds as Base64 lines of 57 bytes
// each (Base64 text converted into the target set first). Memory holds a block and a
// line, whatever the size of the source.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plugin/compose/outgoing_message.h"

namespace corvane {

class SendContext;

// The longest text line sent: 998 characters and CR LF, the limit of SMTP.
inline constexpr size_t kBodyLineMax = 998;
inline constexpr size_t kBase64Block = 57;
// A file is read in blocks of this size (Base64: of the whole lines that fill it), so
// memory stays the same whatever the size of the file.
inline constexpr size_t kSourceBlock = 1 << 16;

// Writes the body (step 0) or the part (steps 2 and 3) of the message from the open
// file, or from the editor text when `file` is null, starting at BodyStart. `size` is
// the count the progress window goes to (0: the editor text's size); `source_name`
// names the part and the window (null: the editor's file). 0 on success, -1 when a
// line could not be sent or the file could not be read.
int WriteBody(SendContext* send, std::FILE* file, OutgoingMessage* message, const char* source_name, int64_t size);

}  // namespace corvane
