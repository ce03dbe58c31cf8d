// The text open in the host's editor as a source of mail: its lines, its size, its
// file name, and a byte stream over it (each line followed by CR LF) for bodies that
// are sent in Base64.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/plugin_api.h"

namespace corvane {

inline constexpr size_t kEditorFileNameSize = 514;  // at most 513 characters

// The line's text without its line end; valid until the next editor request. False
// past the last line.
bool ReadEditorLine(int index, const char** text, int* length);

// The sum of the lengths of all lines, line ends not counted.
int64_t EditorTextSize();

// The name of the file in the editor, or "?" when the host gives none.
void EditorFileName(char* name, size_t capacity);

// Where the byte stream stands: the line, the column in it (its length and one more
// are the CR and LF after it), whether the text has ended, and the host's record of
// the line.
struct EditorStream {
  int Line = 0;
  int Column = 0;
  int End = 0;
  EditorGetString String = {};
};

// The byte stream: starts at the first byte of line `line`; Read gives up to `count`
// bytes and the number given, 0 once the text has ended.
void StartEditorStream(EditorStream* stream, int line);
size_t ReadEditorStream(EditorStream* stream, unsigned char* bytes, size_t count);

}  // namespace corvane
