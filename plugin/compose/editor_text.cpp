/*
 * Reads the text in the host's editor by line index through its editor control. ReadEditorLine and
 * EditorTextSize stop at the first index the host refuses, and EditorFileName falls back to "?".
 * The stream keeps its line and column in EditorStream and yields each line's bytes and then CR
 * and LF, asking for the line again on every read. StartEditorStream must set the position before
 * the first ReadEditorStream.
 */
#include "plugin/compose/editor_text.h"

#include "api/plugin_api.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

bool ReadEditorLine(int index, const char** text, int* length) {
  // With no editor control every loop over the lines ends at once.
  if (Startup.EditorControl == nullptr || index < 0) return false;
  EditorGetString line{};
  line.StringNumber = index;
  if (!Startup.EditorControl(ECTL_GETSTRING, &line)) return false;
  *text = line.StringText != nullptr ? line.StringText : "";
  *length = line.StringText != nullptr && line.StringLength > 0 ? line.StringLength : 0;
  return true;
}

int64_t EditorTextSize() {
  int64_t size = 0;
  const char* text;
  int length;
  // Line ends are not counted: the lines "ab" and "c" give 3.
  for (int i = 0; ReadEditorLine(i, &text, &length); ++i) size += length;
  return size;
}

void EditorFileName(char* name, size_t capacity) {
  EditorInfo info{};
  if (Startup.EditorControl != nullptr && Startup.EditorControl(ECTL_GETINFO, &info) && info.FileName != nullptr &&
      info.FileName[0] != '\0') {
    // The name is cut to at most 513 characters as well as to the capacity.
    CopyTextN(name, capacity, info.FileName, kEditorFileNameSize - 1);
  } else {
    CopyText(name, capacity, "?");
  }
}

void StartEditorStream(EditorStream* stream, int line) {
  stream->Line = line;
  stream->Column = 0;
  stream->End = 0;
  stream->String = EditorGetString{};
}

size_t ReadEditorStream(EditorStream* stream, unsigned char* bytes, size_t count) {
  size_t done = 0;
  while (done < count && stream->End == 0) {
    // The line is asked for again at every read: what the host gave earlier may have
    // been replaced by another editor request since.
    EditorGetString& line = stream->String;
    line = EditorGetString{};
    line.StringNumber = stream->Line;
    if (Startup.EditorControl == nullptr || stream->Line < 0 ||
        !Startup.EditorControl(ECTL_GETSTRING, &line)) {
      stream->End = 1;
      break;
    }
    const int length = line.StringText != nullptr && line.StringLength > 0 ? line.StringLength : 0;
    // For "ab" columns 0 to 3 give 'a', 'b', CR, LF. When `count` runs out mid-line, Column keeps
    // the place to resume.
    while (done < count && stream->Column < length + 2) {
      int column = stream->Column++;
      bytes[done++] = column < length ? static_cast<unsigned char>(line.StringText[column])
                                       : (column == length ? '\r' : '\n');
    }
    // The stream moves to the next line only after its LF has been given.
    if (stream->Column >= length + 2) {
      ++stream->Line;
      stream->Column = 0;
    }
  }
  return done;
}

}  // namespace corvane
