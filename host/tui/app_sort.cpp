// The order of the panels: Ctrl+F3 to Ctrl+F7 and the sort menu (Ctrl+F12), kept per
// side of the screen.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/core/host.h"
#include "host/tui/app.h"
#include "host/tui/plugin_view.h"
#include "host/tui/tui_front_end.h"
#include "platform/code_page.h"

namespace host {

void App::LoadSorts() {
  for (int side = 0; side < 2; ++side) {
    sides_[side].sort_kept = LoadPanelSort(side, &sides_[side].sort);
    sides_[side].local.SetSort(sides_[side].sort);
  }
}

PanelSort App::SortOf(int side) const {
  if (side != plugin_side_ || sides_[side].sort_kept) return sides_[side].sort;
  // Until the user orders this side, the plugin's panel starts in the order it asks for.
  const PanelDescription& d = host_.panel().description();
  PanelSort sort;
  if (d.start_sort_mode != SM_DEFAULT) sort.mode = d.start_sort_mode;
  sort.reverse = d.start_sort_order != 0;
  return sort;
}

void App::SetSort(const PanelSort& sort) {
  Side& side = sides_[active_];
  side.sort = sort;
  side.sort_kept = true;
  side.local.SetSort(sort);
  SavePanelSort(active_, sort);
}

bool App::HandleSortKey(const Key& key) {
  if (key.Is(VK_F12, PKF_CONTROL)) {
    SortMenu();
    return true;
  }
  PanelSort next;
  if (key.mods != PKF_CONTROL || !SortForKey(key.code, SortOf(active_), &next)) return false;
  SetSort(next);
  return true;
}

void App::SortMenu() {
  static const char* keys[] = {"Ctrl+F3", "Ctrl+F4", "Ctrl+F5", "Ctrl+F6", "Ctrl+F7"};
  PanelSort now = SortOf(active_);
  MenuRequest request;
  request.title = "Sort by";
  request.help = ":SortMenu";
  int count = static_cast<int>(std::size(kSortMenuModes));
  for (int i = 0; i < count; ++i) {
    FarMenuItem item{};
    std::string text = std::string(SortModeName(kSortMenuModes[i]));
    text += std::string(20 - std::min<size_t>(20, text.size()), ' ') + keys[i];
    std::strncpy(item.Text, platform::Utf8ToConsole(text).c_str(), sizeof item.Text - 1);
    item.Selected = kSortMenuModes[i] == now.mode;
    // The mark shows the direction: + as the mode has it, - the other way round.
    item.Checked = kSortMenuModes[i] == now.mode ? (now.reverse ? '-' : '+') : 0;
    request.items.push_back(item);
  }
  FarMenuItem separator{};
  separator.Separator = 1;
  request.items.push_back(separator);
  FarMenuItem reverse{};
  std::strncpy(reverse.Text, "Reverse order", sizeof reverse.Text - 1);
  reverse.Checked = now.reverse ? 1 : 0;
  request.items.push_back(reverse);
  int chosen = ui_.Menu(request).item;
  if (chosen < 0) return;
  PanelSort next = now;
  if (chosen < count) {
    next.mode = kSortMenuModes[chosen];
    if (next.mode != now.mode) next.reverse = false;
  } else if (chosen == count + 1) {
    next.reverse = !now.reverse;
  } else {
    return;
  }
  SetSort(next);
}

}  // namespace host
