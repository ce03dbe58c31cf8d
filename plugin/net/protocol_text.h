// Bytes and lines of the mail protocols: searching received bytes that may hold
// anything, reading numbers out of them, and building commands that stay one line.
#pragma once

#include <cstddef>

namespace corvane {

// The first occurrence of `needle` in the `length` bytes at `bytes`, or null.
const char* FindBytes(const char* bytes, size_t length, const char* needle, size_t needle_length);

// The first space or tab from p on, or end.
const char* SkipToBlank(const char* p, const char* end);
// The first byte from p on that is neither space nor tab, or end.
const char* SkipBlanks(const char* p, const char* end);
// The decimal number of the digits at p (no sign, no blanks skipped; 0 when there are
// none), held at 10^15 so that it never overflows. *digits_end, when given, gets the
// end of the digits.
long long ScanNumber(const char* p, const char* end, const char** digits_end);

// True when the text holds a CR or LF.
bool HasLineBreak(const char* text);

// Formats a command that ends with CRLF; false (and an empty text) when the arguments
// do not fit, as a command cut short would run into the next one.
bool FormatCommand(char* dst, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace corvane
