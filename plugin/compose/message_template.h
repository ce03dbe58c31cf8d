// The header block a text to be sent may begin with: directive lines between a start
// marker and an end marker (the StartBlock and EndBlock settings, read afresh for
// every source) that set recipients and subject, add header lines and attach files.
//
//   %start%
//   set %to% = ann@example.org; bob@example.org
//   set %subj% Minutes of Monday
//   header X-Project = Falcon (%to%)
//   attach minutes.pdf
//   %end%
//
// Unknown lines and lines beyond the limits are dropped without a word. A header line
// whose name is no header name (a blank, a colon, a byte outside printable ASCII) is
// dropped too, and named in a warning box, once a send. The block is not sent; the
// body begins after it.
#pragma once

#include <cstddef>

#include <cstdio>

#include "plugin/compose/outgoing_message.h"

namespace corvane {

class SendContext;

inline constexpr size_t kMarkerSize = 100;
inline constexpr size_t kTemplateLineMax = 999;

// Removes leading spaces and tabs and trailing spaces, tabs, CR and LF, in place.
void TrimLine(char* line);

// The markers as the settings hold them now (defaults "%start%" and "%end%").
void ReadBlockMarkers(char (&start)[kMarkerSize], char (&end)[kMarkerSize]);

// Applies the block at the start of the file and sets BodyStart to the offset of the
// first body byte, where the read position is left; a file without a block is read
// again from its start.
void ReadHeaderBlock(SendContext* send, std::FILE* file, OutgoingMessage* message);
// The same for the editor text: BodyStart becomes the line after the end marker, or 0.
void ReadEditorHeaderBlock(SendContext* send, OutgoingMessage* message);

// The effect of one trimmed line of a block.
void ApplyDirective(SendContext* send, const char* line, OutgoingMessage* message);

// Converts the text in place (a buffer of `capacity` bytes) into the console code page
// when the host detects one of the sender's character sets 2 to 6 in it; otherwise it
// stays as it is. On the UTF-8 page a text that grows past the buffer is cut between
// characters.
void ConvertDetected(SendContext* send, char* text, size_t capacity);

}  // namespace corvane
