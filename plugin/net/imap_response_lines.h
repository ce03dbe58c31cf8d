// Walking a response line by line and a line token by token, as the session and the
// panel read IMAP4 answers. Every piece of a response ended by CRLF, or by the bare LF
// some servers send, is a line, also inside literals; callers find their line by its
// tokens.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

inline constexpr int kImapTextSize = 1024;  // capacity of Line and Token

// One line of a response.
struct ResponseLine {
  int64_t start;   // offset of its first byte (before leading blanks)
  int64_t length;  // bytes from start to the first byte after its line end; a last
                   // line without one reaches the end of the response
  int64_t end;     // offset of its line end (the CR of CRLF, or a bare LF), or the
                   // end of the response
};

// The line that begins at `offset`; false when the response has ended there.
bool LineAt(const char* response, int64_t used, int64_t offset, ResponseLine* line);

// Line `index` (from 0) of the response; false when there is no such line.
bool FindLine(const char* response, int64_t used, int index, ResponseLine* line);

// The text of a line without leading blanks, up to its first CR or LF, cut to the
// capacity (the rest is counted in the line's length but not copied).
void CopyLineText(const char* response, const ResponseLine& line, char* text, size_t capacity);

// Token `index` of a line text: "(...)" without its parentheses (no nesting; an unclosed
// one runs to the end of the line), "\"...\"" with its quotes (no escapes), or the
// characters up to the next blank. False when the line has no such token.
bool TakeToken(const char* line, int index, char* token, size_t capacity);

// Removes every double quote and apostrophe at the start and at the end of a text.
void UnquoteText(char* text);

}  // namespace corvane
