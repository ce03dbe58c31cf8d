/*
 * Turns a plugin panel's items into PanelView rows and keeps the view's per-draw state current.
 * PluginDisplayOrder sorts item indexes. FillPluginRows builds the rows in that order once per
 * listing. UpdatePluginView then refreshes the title, columns, selection, cursor row, status and
 * summary from the same order vector, so the order and the rows must come from the same listing.
 * Helpers convert between the 100 ns file times the items carry and seconds since 1970.
 */
#include "host/tui/plugin_view.h"

#include <algorithm>
#include <cstring>

#include "host/tui/glyphs.h"
#include "host/tui/local_panel.h"

namespace host {

namespace {

constexpr int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns

bool IsFolder(const PluginPanelItem& item) { return (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

uint64_t SizeOf(const PluginPanelItem& item) {
  // The high word goes above the low word: high 1 and low 5 give 4294967301.
  return (static_cast<uint64_t>(item.FindData.nFileSizeHigh) << 32) | item.FindData.nFileSizeLow;
}

}  // namespace

int64_t UnixTime(const FILETIME& time) {
  int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // A zero file time stands for no time and maps to the -1 that PanelRow uses for none.
  if (ticks == 0) return -1;
  // Subtracting the epoch difference moves the count to 1970, and dividing by ten million turns
  // 100 ns ticks into seconds.
  return (ticks - kEpochDifference) / 10000000;
}

FILETIME FileTimeOf(int64_t unix_seconds) {
  int64_t ticks = unix_seconds * 10000000 + kEpochDifference;
  // The braced list fills FILETIME's low word and then its high word.
  return {static_cast<uint32_t>(ticks & 0xFFFFFFFF), static_cast<uint32_t>(ticks >> 32)};
}

const PanelModeInfo* CurrentMode(const PluginPanel& panel) {
  const auto& modes = panel.description().modes;
  int mode = panel.view_mode();
  // A mode counts only when its index is in range and it names column types; otherwise callers use
  // the default columns.
  if (mode >= 0 && mode < static_cast<int>(modes.size()) && !modes[mode].column_types.empty()) return &modes[mode];
  return nullptr;
}

std::vector<int> PluginDisplayOrder(const PluginPanel& panel, const PanelSort& sort) {
  std::vector<int> order(panel.item_count());
  std::vector<SortItem> items(panel.item_count());
  for (int i = 0; i < panel.item_count(); ++i) {
    order[i] = i;
    const PluginPanelItem& item = panel.item(i);
    // Sort keys are built once per item, so the comparator does not reread the panel on each
    // comparison.
    items[i] = {item.FindData.cFileName, IsFolder(item), UnixTime(item.FindData.ftLastWriteTime), SizeOf(item), i};
  }
  // Only indexes are sorted, so the panel's items stay as they are, and order[r] maps display row
  // r back to its item.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return SortLess(items[a], items[b], sort); });
  return order;
}

void FillPluginView(const PluginPanel& panel, const std::vector<int>& order, PanelView* view) {
  FillPluginRows(panel, order, view);
  UpdatePluginView(panel, order, view);
}

void FillPluginRows(const PluginPanel& panel, const std::vector<int>& order, PanelView* view) {
  view->rows.clear();
  view->rows.reserve(order.size());
  for (int index : order) {
    const PluginPanelItem& item = panel.item(index);
    PanelRow row;
    row.name = ConsoleGlyphs(item.FindData.cFileName);
    row.folder = IsFolder(item);
    row.size = SizeOf(item);
    row.mtime = UnixTime(item.FindData.ftLastWriteTime);
    // All ten custom columns are filled for every row, even when the mode shows none of them.
    for (int c = 0; c < 10; ++c) row.custom.push_back(ConsoleGlyphs(panel.column(index, c)));
    view->rows.push_back(std::move(row));
  }
}

void UpdatePluginView(const PluginPanel& panel, const std::vector<int>& order, PanelView* view) {
  const PanelDescription& d = panel.description();
  view->title = ConsoleGlyphs(d.title.empty() ? d.cur_dir : d.title);
  const PanelModeInfo* mode = CurrentMode(panel);
  if (mode != nullptr) {
    view->column_types = mode->column_types;
    view->column_widths = mode->column_widths;
    view->column_titles = mode->column_titles;
  } else {
    view->column_types = "N,S,D,T";
    view->column_widths = "0,10,8,5";
    view->column_titles.clear();
  }
  view->highlight_folders = (d.flags & OPIF_USEHIGHLIGHTING) != 0;
  int current_row = 0;
  int selected = 0;
  uint64_t selected_bytes = 0;
  // The smaller of the two sizes keeps both order and rows in range.
  const size_t rows = std::min(order.size(), view->rows.size());
  for (size_t r = 0; r < rows; ++r) {
    PanelRow& row = view->rows[r];
    row.selected = (panel.item(order[r]).Flags & PPIF_SELECTED) != 0;
    if (row.selected) {
      ++selected;
      selected_bytes += row.size;
    }
    // When the panel's current item is not in the order, the cursor stays on row 0.
    if (order[r] == panel.current()) current_row = static_cast<int>(r);
  }
  view->current = current_row;
  view->status.clear();
  if (!view->rows.empty()) {
    const PanelRow& row = view->rows[current_row];
    std::u32string status = row.name;
    // Details are added only when the mode asks for them and never for "..". A folder shows
    // "<Folder>" in place of its size, and the date and time are added only when the row has a
    // time.
    if (mode != nullptr && mode->detailed_status && std::u32string_view(row.name) != U"..") {
      std::string details = row.folder ? "<Folder>" : std::to_string(row.size);
      if (row.mtime >= 0) details += " " + FormatDate(row.mtime) + " " + FormatTime(row.mtime);
      status += U"  " + DecodeUtf8(details);
    }
    view->status = status;
  }
  view->summary.clear();
  if (selected > 0) {
    // Two selected items of 100 and 300 bytes give "400 bytes in 2 selected items".
    view->summary = DecodeUtf8(std::to_string(selected_bytes) + " bytes in " + std::to_string(selected) +
                               (selected == 1 ? " selected item" : " selected items"));
  }
}

}  // namespace host
