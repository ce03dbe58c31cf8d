// A panel of the local file system: the entries of one folder in the panel's order,
// folders first and ".." on top, hidden files shown, with the cursor and the selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/tui/panel_sort.h"

namespace host {

struct LocalEntry {
  std::string name;  // as the file system has it (normally UTF-8)
  bool folder = false;
  bool link = false;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since 1970
  bool selected = false;
  int read_index = 0;  // the position in the folder as read
};

class LocalPanel {
 public:
  // Reads the folder; false with the reason when it cannot be read (the panel keeps
  // what it showed).
  bool Load(const std::string& folder, std::string* error);
  // Reads the folder again, keeping the cursor and the selection by name.
  bool Reload(std::string* error);

  const std::string& folder() const { return folder_; }
  const PanelSort& sort() const { return sort_; }
  // Orders the entries again; the cursor stays on its entry.
  void SetSort(const PanelSort& sort);
  const std::vector<LocalEntry>& entries() const { return entries_; }
  // Counts the times the entries were read or ordered again (not the selection or the
  // cursor): a view of them is made again only when it changes.
  uint64_t layout_version() const { return layout_version_; }
  int count() const { return static_cast<int>(entries_.size()); }
  int current() const { return current_; }
  void SetCurrent(int index);
  bool SetCurrent(const std::string& name);
  const LocalEntry* CurrentEntry() const;
  int top = 0;  // the first row shown

  void Toggle(int index);
  void Select(int index, bool selected);
  // Selects (or unselects) the files, and the folders too when `folders`, whose names
  // match the mask. Gives the number changed.
  int SelectByMask(const std::string& masks, bool selected, bool folders = false);
  void InvertSelection();
  void ClearSelection();
  int selected_count() const;
  // The selected entries, or the current one when none is selected ("..": none).
  std::vector<const LocalEntry*> Chosen() const;
  std::string PathOf(const LocalEntry& entry) const;
  // The folder above, and the name this folder has there ("" at "/").
  std::string Parent(std::string* child_name) const;

 private:
  void Sort();
  std::string folder_;
  PanelSort sort_;
  std::vector<LocalEntry> entries_;
  int current_ = 0;
  uint64_t layout_version_ = 0;
};

// Names compared as the panel sorts them by name: case-insensitively, numbers by
// their value, then byte for byte.
bool NameLess(const std::string& a, const std::string& b);

}  // namespace host
