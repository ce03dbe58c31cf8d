// Draws a file panel: a double frame with the title on top, column titles, the rows
// with the cursor and the selection, a separator, the status line of the current row,
// and a summary of the selection in the bottom frame. The file panel and the plugin
// panel both fill a PanelView and draw it here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/tui/canvas.h"
#include "host/tui/columns.h"

namespace host {

struct PanelRow {
  std::u32string name;
  bool folder = false;
  bool selected = false;
  uint64_t size = 0;
  int64_t mtime = -1;  // seconds since 1970, -1 for none
  std::vector<std::u32string> custom;  // C0..C9
};

struct PanelView {
  std::u32string title;
  std::string column_types = "N,S,D,T", column_widths = "0,10,8,5";
  std::vector<std::string> column_titles;
  std::vector<PanelRow> rows;
  int current = 0;
  int top = 0;  // the first row shown; kept in view of the cursor by DrawPanel
  bool active = false;
  bool highlight_folders = true;
  std::u32string status;
  std::u32string summary;
  std::vector<std::u32string> hint;  // lines shown below the rows (an empty panel's keys)
};

// Rows of items a panel of this height shows.
int PanelListRows(int height);
void DrawPanel(Canvas& canvas, int x, int y, int width, int height, PanelView& view);
// The cells the row's text in a column takes uncut.
int NaturalWidth(const PanelRow& row, const Column& column);
// The text of a row in a column, cut to the column's width.
std::u32string CellText(const PanelRow& row, const Column& column);
// "15.12.26", "03:11".
std::string FormatDate(int64_t mtime);
std::string FormatTime(int64_t mtime);
std::string FormatSize(uint64_t size, int width);

}  // namespace host
