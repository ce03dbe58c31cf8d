// How a panel orders its items: by name (numbers inside names in numeric order, so
// that 2 comes before 10), extension, time, size or as read, each way round. ".."
// stays on top and folders come before files whatever the order. Each side of the
// screen remembers its order in the registry under the host's key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "api/plugin_api.h"

namespace host {

inline constexpr const char* kPanelsKey = "Software\\Corvane\\Host\\Panels";

struct PanelSort {
  int mode = SM_NAME;    // SM_NAME, SM_EXT, SM_MTIME, SM_SIZE or SM_UNSORTED
  bool reverse = false;  // the other way round from the mode's own direction
  bool operator==(const PanelSort&) const = default;
};

// What the order looks at in an item.
struct SortItem {
  std::string_view name;
  bool folder = false;
  int64_t mtime = -1;
  uint64_t size = 0;
  int index = 0;  // the position as read
};

// Names compared case-insensitively with runs of digits as numbers; equal names by
// their bytes. Negative, 0 or positive.
int CompareNames(std::string_view a, std::string_view b);
// True when a comes before b. Times and sizes put the newest and largest first.
bool SortLess(const SortItem& a, const SortItem& b, const PanelSort& sort);

// The order Ctrl+F3 (name), F4 (extension), F5 (time), F6 (size) and F7 (as read)
// ask for: the order in force asked again turns it round. False for other keys.
bool SortForKey(int key, const PanelSort& now, PanelSort* next);
// The sort modes in the order of the sort menu, and their names there.
inline constexpr int kSortMenuModes[] = {SM_NAME, SM_EXT, SM_MTIME, SM_SIZE, SM_UNSORTED};
const char* SortModeName(int mode);

// The order a side (0 left, 1 right) was left with; false when none is kept.
bool LoadPanelSort(int side, PanelSort* sort, const std::string& root = kPanelsKey);
void SavePanelSort(int side, const PanelSort& sort, const std::string& root = kPanelsKey);

}  // namespace host
