// The lines of a message between DATA and the final dot: each goes to the server and,
// as sent, to the saved copy. Every line that begins with "." is sent with one more in
// front, so that no line of a message can end the data early.
#pragma once

#include <cstddef>

namespace corvane {

class SendContext;

// The longest line a caller hands over, its line end included.
inline constexpr size_t kDataLineMax = 2040;

// Sends one whole line (ending with CR LF) on the sender's SMTP session without waiting
// for a reply. False when it could not be sent (the session's LastError says why) or
// when it is longer than kDataLineMax.
bool SendDataLine(SendContext* send, const char* line, size_t length);
bool SendDataLine(SendContext* send, const char* line);

}  // namespace corvane
