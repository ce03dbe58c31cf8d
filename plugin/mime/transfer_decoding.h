// Undoing a part's transfer encoding and bringing text into UTF-8, for bytes that came
// without their message (an IMAP4 section) and for the parts of a parsed message alike.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The bytes with the transfer encoding undone: base64, quoted-printable and uuencode
// are decoded; 7bit, 8bit, binary, an empty or an unknown name leave them as they are.
std::string DecodeTransfer(std::string_view bytes, const std::string& encoding);

// Text of character set `charset` as UTF-8. Without a set, or with one the system
// cannot convert, text that is valid UTF-8 stays as it is and anything else is read as
// windows-1252, the set that mail without a label most often is in.
std::string TextToUtf8(std::string_view text, const std::string& charset);

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
void CutUtf8(std::string* text, size_t limit);

}  // namespace corvane
