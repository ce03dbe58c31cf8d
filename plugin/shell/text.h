// Bounded copies and formats: the one way texts of fixed capacity are written.
// Every function keeps the destination terminated and never writes past `capacity`
// bytes; a text that does not fit is cut.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace corvane {

// Copies src (cut to capacity - 1 bytes; on the UTF-8 console page never inside a
// character, and so for every function here). Gives the length copied.
size_t CopyText(char* dst, size_t capacity, const char* src);
// Copies at most n bytes of src, stopping early at a NUL.
size_t CopyTextN(char* dst, size_t capacity, const char* src, size_t n);
// Appends src to the text already in dst. Gives the new length.
size_t AppendText(char* dst, size_t capacity, const char* src);
size_t AppendTextN(char* dst, size_t capacity, const char* src, size_t n);
// Appends one byte; a NUL byte is not stored. Gives false when the text is full.
bool AppendChar(char* dst, size_t capacity, char c);
// printf-style formatting, cut to fit. Gives the length written.
size_t FormatText(char* dst, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
size_t FormatTextV(char* dst, size_t capacity, const char* format, va_list args);
size_t AppendFormat(char* dst, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The same for arrays, whose capacity the compiler knows.
template <size_t N>
size_t CopyText(char (&dst)[N], const char* src) {
  return CopyText(dst, N, src);
}
template <size_t N>
size_t AppendText(char (&dst)[N], const char* src) {
  return AppendText(dst, N, src);
}

// Lower- and upper-casing of ASCII letters only, in place.
void LowerAscii(char* text);
void UpperAscii(char* text);
// ASCII case-insensitive comparisons.
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, size_t n);
// First occurrence of needle in haystack, or null.
const char* FindText(const char* haystack, const char* needle);
// The decimal value of the leading digits (after leading blanks), 0 when none.
long LeadingNumber(const char* text);

}  // namespace corvane
