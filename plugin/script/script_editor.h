// The editor a script works on, reached through the host's EditorControl. Line
// numbers are the host's, counted from 0; -1 names the cursor line.
#pragma once

namespace corvane {

// Each gives false when the host refuses.
bool EditorLineCount(int* count);
// The line's text without its line end; valid until the next editor request.
bool EditorLineText(int line, const char** text, int* length);
bool EditorSetLineText(int line, const char* text, int length);
// The cursor to `line` at `column`, or at the end of the line when `at_end`; false
// when the line cannot be reached (none below 0).
bool EditorMoveCursor(int line, int column, bool at_end);
bool EditorDeleteCursorLine();
bool EditorBreakCursorLine();

}  // namespace corvane
