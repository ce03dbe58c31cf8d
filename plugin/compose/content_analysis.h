// What a source to be sent holds: 7 or 8 bits, plain text, HTML or binary, and the
// character set of its text, chosen before the send options are shown.
#pragma once

#include "plugin/compose/outgoing_message.h"

namespace corvane {

class SendContext;

inline constexpr size_t kAnalysisSampleSize = 2047;

// Sets Bits, Kind, SourceCharset and TargetCharset (the DefaultOutCharset setting),
// and through the header block (with the SearchHeader setting) possibly the
// recipients, subject, extra header lines, attachments and BodyStart. `file_name`
// null means the editor text. A file that cannot be read keeps 8 bits, kind 3 and
// no source set: sending it reports the file.
void AnalyseSource(SendContext* send, const char* file_name, OutgoingMessage* message);

// The kind a sample suggests: 3 with control bytes, else 4 when it holds "<HTML>" in
// any case, else 1.
int KindOfSample(const char* sample, bool control);

}  // namespace corvane
