// Decides, while a server response arrives, when it is complete and what its tagged
// line says. Literals ("{n}" at the end of a line, then n bytes) are passed over, so
// the text of a message can never end a response, however its lines begin. The scan
// remembers where it stopped: each byte is looked at once, so a response of many
// megabytes costs time linear in its size, however small the pieces it comes in.
#pragma once

#include <cstdint>

namespace corvane {

inline constexpr int kResponseIncomplete = -1;

struct ResponseScan {
  int64_t examined;      // bytes looked at so far
  int64_t line_start;    // first byte of the line being read
  int64_t literal_left;  // bytes of an announced literal still to pass over
  bool continued;        // the line being read goes on after a literal
};

// Before the first byte of a response.
void StartScan(ResponseScan* scan);

// Untagged (the greeting): 0 once its line has ended (CRLF or a bare LF), else
// kResponseIncomplete.
int ScanUntagged(ResponseScan* scan, const char* response, int64_t used);

// Tagged: complete once a line that begins with `tag` and a space has ended (CRLF, or
// the bare LF some servers send). Its status word, in capitals, gives the result: OK 0, NO 100, BAD 101; any
// other word is an answer the client cannot use, and gives 101 too.
int ScanTagged(ResponseScan* scan, const char* response, int64_t used, const char* tag);

enum class LiteralSize {
  kNone,       // the line does not end with a literal's announcement
  kAnnounced,  // "{digits}": *size holds the size
  kMalformed,  // "{...}" with no size or with anything but digits in it, such as "{-5}"
};

// What the line (without its line end) announces at its end. The "{" must not be its
// first byte. Sizes beyond what any buffer can hold are given as INT64_MAX.
LiteralSize ReadLiteralSize(const char* line, int64_t length, int64_t* size);

// True when the line announces a literal of a proper size, given in *size.
bool AnnouncedLiteral(const char* line, int64_t length, int64_t* size);

}  // namespace corvane
