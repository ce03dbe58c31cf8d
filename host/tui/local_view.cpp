/*
 * Turns a LocalPanel into the PanelView the terminal draws. FillLocalRows builds one row per entry
 * in the panel's order. UpdateLocalView then writes the selection marks, cursor, scroll row,
 * title, status line and summary over those rows by index, so it must follow a fill made from the
 * same entries.
 */
#include "host/tui/local_view.h"

#include <string>

#include "host/tui/glyphs.h"

namespace host {

void FillLocalRows(const LocalPanel& panel, PanelView* view) {
  view->column_types = "N,S,D,T";
  view->column_widths = "0,8,8,5";
  view->column_titles.clear();
  view->highlight_folders = true;
  view->rows.clear();
  view->rows.reserve(panel.entries().size());
  for (const LocalEntry& e : panel.entries()) {
    PanelRow row;
    row.name = DecodeUtf8(e.name);
    row.folder = e.folder;
    row.size = e.size;
    // ".." has no time of its own, so its row gets -1 in place of one.
    row.mtime = e.name == ".." ? -1 : e.mtime;
    view->rows.push_back(std::move(row));
  }
}

void UpdateLocalView(const LocalPanel& panel, PanelView* view) {
  view->title = DecodeUtf8(panel.folder());
  uint64_t selected_bytes = 0;
  int selected = 0;
  const std::vector<LocalEntry>& entries = panel.entries();
  // The loop is bounded by both sizes, so entries past the end of an older, shorter fill are left
  // out.
  for (size_t i = 0; i < entries.size() && i < view->rows.size(); ++i) {
    const LocalEntry& e = entries[i];
    view->rows[i].selected = e.selected;
    if (e.selected) {
      ++selected;
      // Selected folders count as items but add no bytes.
      selected_bytes += e.folder ? 0 : e.size;
    }
  }
  view->current = panel.current();
  view->top = panel.top;
  view->status.clear();
  if (const LocalEntry* e = panel.CurrentEntry()) {
    // Example: a 1234-byte file gives "name  1234  date time", and ".." gives "..  Up" with no
    // date.
    std::string details = e->name == ".." ? "Up" : e->folder ? "<Folder>" : std::to_string(e->size);
    if (e->name != "..") details += "  " + FormatDate(e->mtime) + " " + FormatTime(e->mtime);
    view->status = DecodeUtf8(e->name) + U"  " + DecodeUtf8(details);
  }
  view->summary.clear();
  if (selected > 0) {
    view->summary = DecodeUtf8(std::to_string(selected_bytes) + " bytes in " + std::to_string(selected) +
                               (selected == 1 ? " selected item" : " selected items"));
  }
}

}  // namespace host
