// Mailbox names as IMAP4 writes them on the wire: modified UTF-7 (RFC 3501 5.1.3).
// Printable ASCII stands for itself, "&" is written "&-", and every other run of
// characters is UTF-16 in a Base64 alphabet with "," for "/", between "&" and "-".
// The plugin shows and takes names in the console code page.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The wire form of a name given in console text.
std::string EncodeMailboxName(std::string_view console);

// The name in console text; false (and *console untouched) when the wire text is not
// valid modified UTF-7.
bool DecodeMailboxName(std::string_view wire, std::string* console);

// What the panel shows for a name from the server: decoded, or the server's own text
// when it is not valid modified UTF-7.
std::string MailboxNameForDisplay(std::string_view wire);

}  // namespace corvane
