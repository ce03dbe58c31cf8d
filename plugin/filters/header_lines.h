// The header lines of a message's raw header text as the pattern filters match them.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// Lines end with CR LF. A line that begins with a space or a tab continues the line
// before it. A line is complete once its CR LF is followed by anything but a space or
// a tab, so a last line without CR LF is never given: a header cut off by the server
// or the listing does not match on its remains. The empty line that ends a header ends
// the walk: what follows it (a body, or the rest of a server's answer) is no header.
//
// Each field is given as the MIME reader reads it: "Name:", its blanks, and the value
// unfolded with its encoded words decoded, in the console code page (a value of raw
// 8-bit bytes that are not UTF-8 as it stood), lowered (A to Z only) when `lower_case`
// is set.
std::vector<std::string> HeaderLinesOf(const char* text, bool lower_case);

// The part of `text` the lines are read from: up to the end of its last complete line.
size_t CompleteHeaderLength(const char* text);

}  // namespace corvane
