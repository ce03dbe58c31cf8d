/*
 * Draws one file panel from a PanelView: a double frame, column titles, the visible slice of rows,
 * hint lines, a status line, and a title and summary set into the frame. Column widths come from
 * LayoutColumns, fed with the widest content of each column, and cells are formatted by CellText.
 * DrawPanel also writes back view.current and view.top, so the cursor stays on screen between
 * calls.
 */
#include "host/tui/panel_view.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "host/tui/glyphs.h"

namespace host {

// Five rows are not list: top frame, column titles, separator line, status line and bottom frame.
int PanelListRows(int height) { return std::max(1, height - 5); }

std::string FormatDate(int64_t mtime) {
  // A negative time means none is known and shows as blank.
  if (mtime < 0) return "";
  time_t t = static_cast<time_t>(mtime);
  tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", local.tm_mday % 100, (local.tm_mon + 1) % 100,
                ((local.tm_year % 100) + 100) % 100);
  return text;
}

std::string FormatTime(int64_t mtime) {
  if (mtime < 0) return "";
  time_t t = static_cast<time_t>(mtime);
  tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
  return text;
}

std::string FormatSize(uint64_t size, int width) {
  std::string text = std::to_string(size);
  static const char* units[] = {"K", "M", "G", "T"};
  // Divides by 1024, rounding up, until the text fits or T is reached; for example, 1234567 in
  // width 6 becomes 1206K. A size still too wide after T is returned as it is.
  for (int u = 0; static_cast<int>(text.size()) > width && u < 4; ++u) {
    size = (size + 1023) / 1024;
    text = std::to_string(size) + units[u];
  }
  return text;
}

std::u32string CellText(const PanelRow& row, const Column& column) {
  const std::string& type = column.type;
  std::u32string text;
  bool right = false;
  if (type == "N") {
    text = FitRight(row.name, column.width);
  } else if (type[0] == 'S' || type[0] == 'P') {
    // Folders show "<Folder>" from width 7 up, else "<DIR>", and "DIR" when that word is still
    // wider than the column, so width 7 shows DIR.
    text = DecodeUtf8(row.folder ? (column.width >= 7 ? "<Folder>" : "<DIR>") : FormatSize(row.size, column.width));
    if (row.folder && static_cast<int>(text.size()) > column.width) text = U"DIR";
    right = true;
  } else if (type == "D") {
    text = DecodeUtf8(FormatDate(row.mtime));
  } else if (type == "T") {
    text = DecodeUtf8(FormatTime(row.mtime));
  } else if (type == "DM" || type == "DC" || type == "DA") {
    text = DecodeUtf8(row.mtime < 0 ? "" : FormatDate(row.mtime) + " " + FormatTime(row.mtime));
  } else if (type.size() >= 2 && type[0] == 'C' && type[1] >= '0' && type[1] <= '9') {
    size_t index = static_cast<size_t>(type[1] - '0');
    if (index < row.custom.size()) text = row.custom[index];
  }
  if (static_cast<int>(text.size()) > column.width) text = text.substr(0, column.width);
  // Right-aligned cells are padded on the left to the full column width after truncation.
  if (right) text = std::u32string(column.width - text.size(), U' ') + text;
  return text;
}

// Mirrors CellText's untruncated widths: 8 for "<Folder>" and for a date, 5 for a time, 14 for
// date and time.
int NaturalWidth(const PanelRow& row, const Column& column) {
  const std::string& type = column.type;
  if (type == "N") return static_cast<int>(row.name.size());
  if (type[0] == 'S' || type[0] == 'P') return row.folder ? 8 : static_cast<int>(std::to_string(row.size).size());
  if (type == "D") return 8;
  if (type == "T") return 5;
  if (type == "DM" || type == "DC" || type == "DA") return 14;
  if (type.size() >= 2 && type[0] == 'C' && type[1] >= '0' && type[1] <= '9') {
    size_t index = static_cast<size_t>(type[1] - '0');
    return index < row.custom.size() ? static_cast<int>(row.custom[index].size()) : 0;
  }
  return 0;
}

void DrawPanel(Canvas& canvas, int x, int y, int width, int height, PanelView& view) {
  // A panel too small for frame, titles, a list row and the status area is not drawn at all.
  if (width < 4 || height < 6) return;
  int x2 = x + width - 1, y2 = y + height - 1;
  int inner = width - 2;
  canvas.Fill(x, y, width, height, Color::kPanelText);
  canvas.Frame(x, y, x2, y2, Line::kDouble, Color::kPanelFrame);
  // Gives LayoutColumns the widest content of a column over all rows; size columns take the digits
  // of the largest file, or 8 when a folder label may appear.
  auto need = [&view](const Column& column) {
    size_t longest = 0;
    const std::string& type = column.type;
    // Names and custom columns vary by row; the other types have fixed widths.
    if (type == "N") {
      for (const PanelRow& row : view.rows) longest = std::max(longest, row.name.size());
    } else if (type.size() >= 2 && type[0] == 'C' && type[1] >= '0' && type[1] <= '9') {
      size_t index = static_cast<size_t>(type[1] - '0');
      for (const PanelRow& row : view.rows) {
        if (index < row.custom.size()) longest = std::max(longest, row.custom[index].size());
      }
    } else if (type[0] == 'S' || type[0] == 'P') {
      uint64_t largest = 0;
      bool folders = false;
      for (const PanelRow& row : view.rows) {
        if (row.folder) folders = true;
        else largest = std::max(largest, row.size);
      }
      longest = std::max<size_t>(folders ? 8 : 0, std::to_string(largest).size());
    } else if (!view.rows.empty()) {
      longest = static_cast<size_t>(NaturalWidth(view.rows.front(), column));
    }
    return static_cast<int>(longest);
  };
  std::vector<Column> columns = LayoutColumns(view.column_types, view.column_widths, view.column_titles, inner, need);
  int list_top = y + 2, rows = PanelListRows(height);
  int separator = y2 - 2;
  // Column separators, joined to the frame and to the line above the status.
  for (size_t c = 1; c < columns.size(); ++c) {
    // Column x is relative to the inner area at x + 1, so the separator sits one cell before the
    // column, the same cell the ┴ junction marks below.
    int cx = x + 1 + columns[c].x - 1;
    canvas.Set(cx, y, U'╤', Color::kPanelFrame);
    for (int row = y + 1; row < separator; ++row) canvas.Set(cx, row, U'│', Color::kPanelFrame);
  }
  canvas.HorizontalLine(x + 1, x2 - 1, separator, Line::kSingle, Color::kPanelFrame);
  canvas.Set(x, separator, U'╟', Color::kPanelFrame);
  canvas.Set(x2, separator, U'╢', Color::kPanelFrame);
  for (size_t c = 1; c < columns.size(); ++c) canvas.Set(x + columns[c].x, separator, U'┴', Color::kPanelFrame);
  for (const Column& column : columns) {
    std::u32string title = column.title.empty() ? DecodeUtf8(DefaultColumnTitle(column.type)) : ConsoleGlyphs(column.title);
    title = FitRight(title, column.width);
    canvas.Text(x + 1 + column.x + (column.width - static_cast<int>(title.size())) / 2, y + 1, title,
                Color::kPanelColumnTitle);
  }
  int count = static_cast<int>(view.rows.size());
  // Clamps the cursor, scrolls it into view, then keeps the last page full. For example, 100 rows
  // with 20 visible, current 50 and top 10 give top 31.
  view.current = std::clamp(view.current, 0, std::max(0, count - 1));
  if (view.current < view.top) view.top = view.current;
  if (view.current >= view.top + rows) view.top = view.current - rows + 1;
  view.top = std::clamp(view.top, 0, std::max(0, count - rows));
  if (view.current < view.top) view.top = view.current;
  for (int r = 0; r < rows && view.top + r < count; ++r) {
    int index = view.top + r;
    const PanelRow& row = view.rows[index];
    // The cursor shows only on the active panel, and a selected row keeps a selection colour under
    // it.
    bool cursor = view.active && index == view.current;
    Color color = row.selected ? Color::kPanelSelected
                               : (row.folder && view.highlight_folders ? Color::kPanelFolder : Color::kPanelText);
    if (cursor) color = row.selected ? Color::kPanelSelectedCursor : Color::kPanelCursor;
    int ry = list_top + r;
    for (size_t c = 0; c < columns.size(); ++c) {
      const Column& column = columns[c];
      canvas.Fill(x + 1 + column.x, ry, column.width, 1, color);
      canvas.Text(x + 1 + column.x, ry, CellText(row, column), color);
      // On the cursor row the separators are redrawn in the cursor colour, so the bar runs across
      // the whole width.
      if (cursor && c + 1 < columns.size()) canvas.Set(x + 1 + column.x + column.width, ry, U'│', color);
    }
  }
  // Hint lines start one row below the last item and stop at the end of the list area.
  int hint_y = list_top + std::min(count, rows) + 1;
  for (const std::u32string& line : view.hint) {
    if (hint_y >= list_top + rows) break;
    canvas.Fill(x + 1, hint_y, inner, 1, Color::kPanelText);
    canvas.Text(x + 2, hint_y++, FitRight(line, inner - 2), Color::kPanelText);
  }
  canvas.Text(x + 1, y2 - 1, FitRight(view.status, inner), Color::kPanelText);
  if (!view.title.empty()) {
    std::u32string title = U" " + FitLeft(view.title, std::max(1, inner - 4)) + U" ";
    canvas.Title(x, x2, y, title, view.active ? Color::kPanelActiveTitle : Color::kPanelTitle);
  }
  if (!view.summary.empty()) {
    canvas.Title(x, x2, y2, U" " + FitRight(view.summary, std::max(1, inner - 4)) + U" ", Color::kPanelSelected);
  }
}

}  // namespace host
