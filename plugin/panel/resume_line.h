// The first line of an interrupted IMAP4 download: the message's unique identifier and
// how many bytes of its text the file already holds, so that a later copy can fetch
// only the rest. A download completed by a resume keeps the line with both numbers 0.
#pragma once

#include <cstddef>

namespace corvane {

inline constexpr char kResumeLinePrefix[] = "X-Corvane-ResumeData: ";
inline constexpr size_t kResumeLinePrefixLength = sizeof(kResumeLinePrefix) - 1;  // 22
// The prefix, two numbers of 13 digits with a colon between them, CR LF.
inline constexpr size_t kResumeLineLength = kResumeLinePrefixLength + 13 + 1 + 13 + 2;

// The line for the identifier and the text bytes held; `line` takes
// kResumeLineLength + 1 bytes.
void FormatResumeLine(char* line, size_t capacity, long uid, long offset);

// True when the line marks a partial download of the message `uid`: the prefix, the
// identifier's digits, a colon and the digits of an offset other than 0 (given back).
bool ParseResumeLine(const char* line, long uid, long* offset);

enum class ResumeCheck { kResumable, kNotResumable, kCannotOpen };

// Reads the first line of the file (at most 98 characters) and checks it for `uid`.
ResumeCheck CheckResumeFile(const char* path, long uid, long* offset);

}  // namespace corvane
