// The text of the editor behind EditorControl: lines of console bytes, each with its
// own line end, and a cursor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

class EditorBuffer {
 public:
  struct Line {
    std::string text;
    std::string eol;  // "\r\n", "\n", "\r" or empty for a last line without one
  };

  // Splits the text at CR LF, LF and CR. The piece after the last line end is a line
  // only when it is not empty, so an empty text has no lines.
  void SetText(std::string_view text);
  std::string Text() const;
  void SetFileName(std::string name) { file_name_ = std::move(name); }
  const std::string& file_name() const { return file_name_; }

  const std::vector<Line>& lines() const { return lines_; }
  int cursor_line() const { return cursor_line_; }
  int cursor_pos() const { return cursor_pos_; }

  // For an editor that shows the text: it edits the lines in place, keeps the cursor
  // where the user put it and says how big its window is.
  std::vector<Line>& mutable_lines() { return lines_; }
  void SetCursor(int line, int pos) {
    cursor_line_ = line;
    cursor_pos_ = pos;
  }
  void SetWindowSize(int columns, int rows) {
    window_columns_ = columns;
    window_rows_ = rows;
  }

  // Serves an ECTL_* request; TRUE or FALSE as the interface defines.
  int Control(int command, void* param);

 private:
  int LineIndex(int number) const;  // -1 picks the cursor line; -2 when out of range

  std::vector<Line> lines_;
  int cursor_line_ = 0;
  int cursor_pos_ = 0;
  int window_columns_ = 80, window_rows_ = 25;
  std::string file_name_;
};

}  // namespace host
