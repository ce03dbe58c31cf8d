// Looking up one field of a message's header block (lines ended by CR LF or LF).
#pragma once

#include <cstddef>

namespace corvane {

// Copies the value of the field `name` (with its colon, e.g. "Subject:") into `value`,
// at most capacity - 1 characters. The field is found at the very start of the block
// or right after a line feed, without regard to case; the value keeps its case, starts
// after the spaces and tabs that follow the name, and goes on over continuation lines
// (a line starting with a space or tab, which is copied with that white space) until a
// line that does not continue it or the blank line that ends the header.
// Gives 0 when found, 1 when not (the value is then empty).
int GetHeaderField(const char* block, const char* name, char* value, size_t capacity);

}  // namespace corvane
