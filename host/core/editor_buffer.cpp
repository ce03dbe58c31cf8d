/*
 * Keeps an in-memory editor text. SetText splits the text into lines that keep their own line
 * ends, so Text joins them back into the same bytes. Control serves the ECTL_* requests against
 * those lines and the cursor. Through LineIndex, a line number of -1 means the cursor line, and
 * any number out of range makes the request fail.
 */
#include "host/core/editor_buffer.h"

#include <algorithm>

#include "api/plugin_api.h"

namespace host {

void EditorBuffer::SetText(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      // Only the last piece can have an empty line end. Because the loop stops when start reaches
      // the size, text that ends in a line end adds no empty line.
      lines_.push_back({std::string(text.substr(start)), ""});
      break;
    }
    // For "a\r\nb", end is 1 and CR LF counts as 2, giving ("a", "\r\n") and then ("b", ""). In
    // "\r\r\n", the first CR is followed by CR, so it is a line end of its own.
    size_t eol_length = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    lines_.push_back({std::string(text.substr(start, end - start)), std::string(text.substr(end, eol_length))});
    start = end + eol_length;
  }
  cursor_line_ = 0;
  cursor_pos_ = 0;
}

std::string EditorBuffer::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.text + line.eol;
  return text;
}

int EditorBuffer::LineIndex(int number) const {
  int index = number == -1 ? cursor_line_ : number;
  // Any negative number other than -1 also gives -2, as does the cursor line when there are no
  // lines.
  return (index >= 0 && index < static_cast<int>(lines_.size())) ? index : -2;
}

int EditorBuffer::Control(int command, void* param) {
  switch (command) {
    case ECTL_GETSTRING: {
      auto* request = static_cast<EditorGetString*>(param);
      if (request == nullptr) return FALSE;
      int index = LineIndex(request->StringNumber);
      if (index < 0) return FALSE;
      const Line& line = lines_[index];
      // These pointers refer to the stored strings, and they stay valid only until that line is
      // changed or the vector of lines reallocates.
      request->StringText = line.text.c_str();
      request->StringEOL = line.eol.c_str();
      request->StringLength = static_cast<int>(line.text.size());
      request->SelStart = -1;
      request->SelEnd = 0;
      return TRUE;
    }
    case ECTL_SETSTRING: {
      auto* request = static_cast<const EditorSetString*>(param);
      if (request == nullptr || request->StringLength < 0) return FALSE;
      int index = LineIndex(request->StringNumber);
      if (index < 0) return FALSE;
      Line& line = lines_[index];
      // A null StringText gives an empty line whatever the length. Otherwise StringText must hold
      // at least StringLength bytes.
      line.text.assign(request->StringText == nullptr ? "" : request->StringText,
                       request->StringText == nullptr ? 0 : request->StringLength);
      // A null or empty StringEOL keeps the line's existing line end.
      if (request->StringEOL != nullptr && request->StringEOL[0] != '\0') line.eol = request->StringEOL;
      return TRUE;
    }
    case ECTL_INSERTSTRING: {
      // Breaks the cursor line at the cursor; the cursor moves to the new line's start.
      if (lines_.empty()) {
        // On an empty buffer this creates two empty lines and puts the cursor on the second.
        lines_.push_back({"", "\r\n"});
        lines_.push_back({"", ""});
        cursor_line_ = 1;
        cursor_pos_ = 0;
        return TRUE;
      }
      int index = LineIndex(-1);
      if (index < 0) return FALSE;
      Line& line = lines_[index];
      // The cursor position is clamped to the range 0 to the line's length. For "hello" at
      // position 2, the line becomes "he" with CR LF, and "llo" takes the old line end.
      size_t split = std::min(static_cast<size_t>(std::max(cursor_pos_, 0)), line.text.size());
      Line rest{line.text.substr(split), line.eol};
      line.text.resize(split);
      line.eol = "\r\n";
      lines_.insert(lines_.begin() + index + 1, rest);
      cursor_line_ = index + 1;
      cursor_pos_ = 0;
      return TRUE;
    }
    case ECTL_DELETESTRING: {
      int index = LineIndex(-1);
      if (index < 0) return FALSE;
      lines_.erase(lines_.begin() + index);
      // After erasing the last line, the cursor moves to the new last line, or to 0 when no lines
      // remain.
      if (cursor_line_ >= static_cast<int>(lines_.size())) cursor_line_ = std::max(0, static_cast<int>(lines_.size()) - 1);
      cursor_pos_ = 0;
      return TRUE;
    }
    case ECTL_GETINFO: {
      auto* info = static_cast<EditorInfo*>(param);
      if (info == nullptr) return FALSE;
      *info = EditorInfo{};
      info->FileName = file_name_.c_str();
      info->WindowSizeX = window_columns_;
      info->WindowSizeY = window_rows_;
      info->TotalLines = static_cast<int>(lines_.size());
      info->CurLine = cursor_line_;
      info->CurPos = cursor_pos_;
      // CurTabPos is reported the same as CurPos, with no tab expansion applied.
      info->CurTabPos = cursor_pos_;
      info->TabSize = 8;
      return TRUE;
    }
    case ECTL_SETPOSITION: {
      auto* position = static_cast<const EditorSetPosition*>(param);
      if (position == nullptr) return FALSE;
      if (position->CurLine >= 0) {
        // A line number out of range fails before anything changes, so CurPos is not applied
        // either. CurPos is not checked against the line's length here; ECTL_INSERTSTRING clamps
        // it later.
        if (position->CurLine >= static_cast<int>(lines_.size())) return FALSE;
        cursor_line_ = position->CurLine;
      }
      if (position->CurPos >= 0) cursor_pos_ = position->CurPos;
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace host
