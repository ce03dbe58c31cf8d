// Quick search: typing with Alt held moves the cursor to the first entry whose name
// starts with what was typed; further letters (with or without Alt) narrow it,
// Backspace widens it, Esc closes it, and any other key closes it and does its work.
#include <algorithm>

#include "host/core/host.h"
#include "host/tui/app.h"
#include "host/tui/glyphs.h"
#include "host/tui/plugin_view.h"
#include "host/tui/quick_search.h"
#include "host/tui/screen.h"
#include "host/tui/tui_front_end.h"

namespace host {

namespace {

bool Typed(const Key& key) { return key.kind == Key::kPress && key.text >= U' ' && !(key.mods & PKF_CONTROL); }

}  // namespace

std::vector<std::u32string> App::ActiveNames(int* current) {
  std::vector<std::u32string> names;
  if (plugin_side_ == active_) {
    RebuildOrder();
    PluginPanel& panel = host_.panel();
    *current = 0;
    for (size_t r = 0; r < order().size(); ++r) {
      names.push_back(ConsoleGlyphs(panel.item(order()[r]).FindData.cFileName));
      if (order()[r] == panel.current()) *current = static_cast<int>(r);
    }
  } else {
    const LocalPanel& panel = sides_[active_].local;
    for (const LocalEntry& e : panel.entries()) names.push_back(DecodeUtf8(e.name));
    *current = panel.current();
  }
  return names;
}

bool App::SearchFor(const std::u32string& text) {
  int current = 0;
  std::vector<std::u32string> names = ActiveNames(&current);
  int found = FindByPrefix(names, text, current);
  if (found < 0) return false;
  if (plugin_side_ == active_) host_.panel().SetCurrent(order()[found]);
  else sides_[active_].local.SetCurrent(found);
  return true;
}

bool App::HandleQuickSearch(const Key& key) {
  if (!searching_) {
    if (!Typed(key) || !(key.mods & PKF_ALT)) return false;
    searching_ = true;
    search_.clear();
  }
  if (key.Is(VK_ESCAPE)) {
    searching_ = false;
    return true;
  }
  if (key.Is(VK_BACK) || key.Is(VK_BACK, PKF_ALT)) {
    if (!search_.empty()) search_.pop_back();
    if (!search_.empty()) SearchFor(search_);
    return true;
  }
  if (Typed(key)) {
    // A letter that matches no name is not taken, as in other managers.
    std::u32string longer = search_ + key.text;
    if (SearchFor(longer)) search_ = longer;
    return true;
  }
  searching_ = false;
  return false;
}

void App::DrawQuickSearch() {
  if (!searching_) return;
  Canvas& canvas = ui_.screen().canvas();
  const PanelModeInfo* mode = plugin_side_ >= 0 ? CurrentMode(host_.panel()) : nullptr;
  bool full = mode != nullptr && mode->full_screen && active_ == plugin_side_;
  int panel_x = full ? 0 : (active_ == 0 ? 0 : canvas.width() / 2);
  int panel_width = full ? canvas.width() : (active_ == 0 ? canvas.width() / 2 : canvas.width() - canvas.width() / 2);
  int width = std::min(panel_width - 4, 32), x = panel_x + 2, y = canvas.height() - 5;
  if (width < 12 || y < 1) return;
  canvas.Fill(x, y, width, 3, Color::kDialogText);
  canvas.Frame(x, y, x + width - 1, y + 2, Line::kSingle, Color::kDialogBox);
  canvas.Title(x, x + width - 1, y, U" Search ", Color::kDialogBox);
  std::u32string shown = FitLeft(search_, width - 4);
  canvas.Fill(x + 2, y + 1, width - 4, 1, Color::kDialogEditSelected);
  canvas.Text(x + 2, y + 1, shown, Color::kDialogEditSelected);
  ui_.screen().SetCursor(x + 2 + static_cast<int>(shown.size()), y + 1, true);
}

}  // namespace host
