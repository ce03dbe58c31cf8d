// Putting user texts into IMAP4 command lines. Names and passwords go out as quoted
// strings, so a space or a double quote in them stays part of the one argument; a
// text holding CR, LF or NUL can never be sent that way and is refused.
#pragma once

#include <cstddef>

namespace corvane {

// Appends text[0..length) to the command text in dst as a quoted string: between
// double quotes, with a backslash before each double quote and backslash. False, with
// dst unchanged, when the text holds CR, LF or NUL or the result does not fit.
bool AppendQuoted(char* dst, size_t capacity, const char* text, size_t length);
bool AppendQuoted(char* dst, size_t capacity, const char* text);

// Appends a text that goes out as it stands (a list pattern, an item list). False,
// with dst unchanged, when it holds CR or LF or does not fit.
bool AppendVerbatim(char* dst, size_t capacity, const char* text);

// True for a non-empty run of decimal digits, such as a message's unique identifier.
bool IsDecimalNumber(const char* text);

}  // namespace corvane
