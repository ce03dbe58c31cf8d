// The text open in the host's editor as a source of mail: its lines, its size, its
// file name, and a byte stream over it (each line followed by CR LF) for bodies that
// are sent in Base64.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

class Corvane;

inline constexpr size_t kEditorFileNameSize = 514;  // at most 513 characters

// The line's text without its line end; valid until the next editor request. False
// past the last line.
bool ReadEditorLine(int index, const char** text, int* length);

// The sum of the lengths of all lines, line ends not counted.
int64_t EditorTextSize();

// The name of the file in the editor, or "?" when the host gives none.
void EditorFileName(char* name, size_t capacity);

// The byte stream: starts at the first byte of line `line`; Read gives up to `count`
// bytes and the number given, 0 once the text has ended.
void StartEditorStream(Corvane* panel, int line);
size_t ReadEditorStream(Corvane* panel, unsigned char* bytes, size_t count);

}  // namespace corvane
