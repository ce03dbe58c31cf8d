// Quick search in a panel: the first name, from the cursor on and round again, that
// starts with what was typed, without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The index of the match, -1 when no name starts with `prefix`.
int FindByPrefix(const std::vector<std::u32string>& names, std::u32string_view prefix, int from);

}  // namespace host
