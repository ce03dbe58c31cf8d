// Whether a file holds a mail message (RFC 822/5322), and the date it was sent, so a
// message saved to a file can be stored back into a folder as it was.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// True when `head` (the first bytes of a file) starts with a header block of a mail
// message: only header fields up to the first empty line, among them From and one of
// Date, Message-ID or Subject.
bool LooksLikeMessage(std::string_view head);

// The message's Date as an IMAP4 date-time in its own zone ("05-Dec-2026 07:15:00
// +0300"); empty when it has none that can be read.
std::string ImapDateTime(std::string_view message);

}  // namespace corvane
