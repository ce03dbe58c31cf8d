/*
 * Orders panel items and keeps each side's order in the registry. CompareNames is the name order
 * that SortLess falls back on, and SortForKey turns function keys into a new PanelSort.
 * LoadPanelSort and SavePanelSort read and write the mode and direction as two DWORD values under
 * root plus "\Left" or "\Right".
 */
#include "host/tui/panel_sort.h"

#include <cstring>

#include "platform/registry.h"

namespace host {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Extension(std::string_view name) {
  size_t dot = name.rfind('.');
  // A dot at position 0 starts the name rather than an extension, so ".profile" and names without
  // a dot both give an empty extension.
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

const char* SideKey(int side) { return side == 0 ? "Left" : "Right"; }

bool Known(int mode) {
  for (int m : kSortMenuModes) {
    if (m == mode) return true;
  }
  return false;
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Two numbers: without their leading zeros the longer is larger, then digit by digit.
      size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // For example, "file2" against "file10": the runs 2 and 10 differ in length, so file2 comes
      // first.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      int digits = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
      // Equal numbers such as 007 and 7 compare equal here, and the scan goes on after both runs.
      if (digits != 0) return digits;
      i = ei;
      j = ej;
      continue;
    }
    char x = Fold(a[i]), y = Fold(b[j]);
    // Folding covers ASCII letters only; other bytes compare as unsigned.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    ++i;
    ++j;
  }
  // When one name runs out first under these rules, the shorter comes first.
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  // Names that are equal when folded and read as numbers still get a fixed order from their raw
  // bytes, e.g. "A" before "a" and "007" before "7".
  int bytes = a.compare(b);
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

bool SortLess(const SortItem& a, const SortItem& b, const PanelSort& sort) {
  bool dots_a = a.name == "..", dots_b = b.name == "..";
  if (dots_a != dots_b) return dots_a;
  // These checks return before reverse is applied, so ".." and folders stay on top in both
  // directions.
  if (a.folder != b.folder) return a.folder;
  // Negative when a comes first in the mode's own direction.
  int order = 0;
  switch (sort.mode) {
    case SM_UNSORTED:
      order = a.index < b.index ? -1 : a.index > b.index ? 1 : 0;
      break;
    case SM_EXT:
      order = CompareNames(Extension(a.name), Extension(b.name));
      break;
    case SM_MTIME:
      order = a.mtime > b.mtime ? -1 : a.mtime < b.mtime ? 1 : 0;
      break;
    case SM_SIZE:
      order = a.size > b.size ? -1 : a.size < b.size ? 1 : 0;
      break;
    // SM_NAME and any other mode leave order 0 and fall through to the name comparison below.
    default:
      break;
  }
  if (order == 0 && sort.mode != SM_UNSORTED) order = CompareNames(a.name, b.name);
  // The read position settles full ties, so two distinct items never compare equal.
  if (order == 0) order = a.index < b.index ? -1 : a.index > b.index ? 1 : 0;
  return sort.reverse ? order > 0 : order < 0;
}

bool SortForKey(int key, const PanelSort& now, PanelSort* next) {
  int mode;
  switch (key) {
    case VK_F3: mode = SM_NAME; break;
    case VK_F4: mode = SM_EXT; break;
    case VK_F5: mode = SM_MTIME; break;
    case VK_F6: mode = SM_SIZE; break;
    case VK_F7: mode = SM_UNSORTED; break;
    default: return false;
  }
  // For example, {SM_SIZE, false} with F6 gives {SM_SIZE, true}; a key for a different mode starts
  // that mode unreversed.
  bool reverse = now.mode == mode ? !now.reverse : false;
  next->mode = mode;
  next->reverse = reverse;
  return true;
}

const char* SortModeName(int mode) {
  switch (mode) {
    case SM_NAME: return "Name";
    case SM_EXT: return "Extension";
    case SM_MTIME: return "Modification time";
    case SM_SIZE: return "Size";
    case SM_UNSORTED: return "Unsorted";
    default: return "";
  }
}

bool LoadPanelSort(int side, PanelSort* sort, const std::string& root) {
  platform::RegKey key = 0;
  std::string path = root + "\\" + SideKey(side);
  if (platform::RegOpenKey(path.c_str(), &key) != platform::kRegOk) return false;
  uint32_t mode = 0, reverse = 0, type = 0, size = sizeof mode;
  bool ok = platform::RegQueryValue(key, "SortMode", &type, &mode, &size) == platform::kRegOk &&
            type == platform::kRegDword && Known(static_cast<int>(mode));
  size = sizeof reverse;
  // A missing SortReverse just means not reversed.
  if (ok && platform::RegQueryValue(key, "SortReverse", &type, &reverse, &size) != platform::kRegOk) reverse = 0;
  platform::RegCloseKey(key);
  if (!ok) return false;
  sort->mode = static_cast<int>(mode);
  sort->reverse = reverse != 0;
  return true;
}

void SavePanelSort(int side, const PanelSort& sort, const std::string& root) {
  platform::RegKey key = 0;
  std::string path = root + "\\" + SideKey(side);
  if (platform::RegCreateKey(path.c_str(), &key, nullptr) != platform::kRegOk) return;
  uint32_t mode = static_cast<uint32_t>(sort.mode), reverse = sort.reverse ? 1 : 0;
  platform::RegSetValue(key, "SortMode", platform::kRegDword, &mode, sizeof mode);
  platform::RegSetValue(key, "SortReverse", platform::kRegDword, &reverse, sizeof reverse);
  platform::RegCloseKey(key);
}

}  // namespace host
