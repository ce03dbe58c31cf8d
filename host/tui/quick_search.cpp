/*
 * Finds the first name whose start matches the typed text, compared through FoldGlyph. The search
 * starts at the cursor, goes once round the list and skips "..".
 */
#include "host/tui/quick_search.h"

#include "host/tui/hotkey.h"

namespace host {

namespace {

bool StartsWith(std::u32string_view name, std::u32string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (FoldGlyph(name[i]) != FoldGlyph(prefix[i])) return false;
  }
  return true;
}

}  // namespace

int FindByPrefix(const std::vector<std::u32string>& names, std::u32string_view prefix, int from) {
  int count = static_cast<int>(names.size());
  if (count == 0 || prefix.empty()) return -1;
  // A start out of range becomes 0; from 3 of 5 names the loop visits 3, 4, 0, 1, 2.
  if (from < 0 || from >= count) from = 0;
  for (int n = 0; n < count; ++n) {
    int i = (from + n) % count;
    if (names[i] != U".." && StartsWith(names[i], prefix)) return i;
  }
  return -1;
}

}  // namespace host
