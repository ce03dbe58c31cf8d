/*
 * Wraps the host's EditorControl for the script functions. Each helper fills one request
 * structure, sends it through Request and reports whether the host agreed. A missing EditorControl
 * counts as a refusal.
 */
#include "plugin/script/script_editor.h"

#include "api/plugin_api.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

bool Request(int command, void* param) {
  return Startup.EditorControl != nullptr && Startup.EditorControl(command, param) != FALSE;
}

}  // namespace

bool EditorLineCount(int* count) {
  EditorInfo info{};
  if (!Request(ECTL_GETINFO, &info)) return false;
  *count = info.TotalLines;
  return true;
}

// A null StringText is given back as an empty line, and a negative length as 0.
bool EditorLineText(int line, const char** text, int* length) {
  EditorGetString request{};
  request.StringNumber = line;
  if (!Request(ECTL_GETSTRING, &request)) return false;
  *text = request.StringText != nullptr ? request.StringText : "";
  *length = request.StringText != nullptr && request.StringLength > 0 ? request.StringLength : 0;
  return true;
}

bool EditorSetLineText(int line, const char* text, int length) {
  EditorSetString request{};
  request.StringNumber = line;
  request.StringText = text;
  request.StringEOL = "";  // keeps the line's own line end
  request.StringLength = length;
  return Request(ECTL_SETSTRING, &request);
}

bool EditorMoveCursor(int line, int column, bool at_end) {
  // The host reads a negative line as "stay on the cursor line".
  if (line < 0) return false;
  if (at_end) {
    const char* text = nullptr;
    int length = 0;
    // The column becomes the line's length, e.g. 12 for a 12-character line. If the line cannot be
    // read, the error is shown and the cursor still moves, to column 0.
    if (EditorLineText(line, &text, &length)) {
      column = length;
    } else {
      ShowError("ECTL_GETSTRING");
      column = 0;
    }
  }
  EditorSetPosition position{};
  position.CurLine = line;
  position.CurPos = column;
  // -1 leaves the tab position, scroll, left edge and overtype mode as the host has them.
  position.CurTabPos = -1;
  position.TopScreenLine = -1;
  position.LeftPos = -1;
  position.Overtype = -1;
  return Request(ECTL_SETPOSITION, &position);
}

// Neither this nor EditorBreakCursorLine takes a line number; both act at the cursor, so a caller
// positions it with EditorMoveCursor first.
bool EditorDeleteCursorLine() { return Request(ECTL_DELETESTRING, nullptr); }

bool EditorBreakCursorLine() { return Request(ECTL_INSERTSTRING, nullptr); }

}  // namespace corvane
