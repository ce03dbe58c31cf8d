// The quick view (Ctrl+Q): the other panel shows the beginning of the file under the
// cursor; for the plugin's panel the item comes through the plugin, as for viewing.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/core/host.h"
#include "host/tui/app.h"
#include "host/tui/glyphs.h"
#include "host/tui/plugin_view.h"
#include "host/tui/screen.h"
#include "host/tui/tui_front_end.h"
#include "host/tui/viewer_window.h"

namespace host {

namespace {

// Reads at most kQuickViewBytes. A shorter file gives fewer bytes, and a file that cannot be
// opened gives "", since gcount is then 0.
std::string ReadStart(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kQuickViewBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace

std::string App::QuickViewKey() {
  if (plugin_side_ == active_) {
    PluginPanel& panel = host_.panel();
    if (panel.item_count() == 0) return "";
    // The key names what the quick view shows. The "plugin" or "local" prefix keeps the two
    // sources from ever being equal, and "" means nothing is current.
    return "plugin\n" + panel.description().cur_dir + "\n" + panel.item(panel.current()).FindData.cFileName;
  }
  const LocalEntry* entry = sides_[active_].local.CurrentEntry();
  return entry == nullptr ? "" : "local\n" + sides_[active_].local.PathOf(*entry);
}

bool App::QuickViewBehind() {
  if (!quick_view_on_) return false;
  const PanelModeInfo* mode = plugin_side_ >= 0 ? CurrentMode(host_.panel()) : nullptr;
  // Returns true when the view is on and what it shows no longer matches the cursor.
  if (mode != nullptr && mode->full_screen && active_ == plugin_side_) return false;  // no room for it
  return QuickViewKey() != quick_view_.key;
}

void App::UpdateQuickView() {
  QuickView view;
  view.key = QuickViewKey();
  // Three rows are left for the rest of the screen, and there is always at least one row.
  int rows = std::max(1, ui_.screen().height() - 3);
  if (plugin_side_ == active_) {
    PluginPanel& panel = host_.panel();
    if (panel.item_count() > 0) {
      const PluginPanelItem& item = panel.item(panel.current());
      view.title = ConsoleGlyphs(item.FindData.cFileName);
      if (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        view.lines = {U"", U"Folder " + view.title};
      } else {
        std::unique_ptr<platform::TempFolder> folder;
        std::string file = FetchPluginItem(&folder, true);
        view.lines = file.empty() ? std::vector<std::u32string>{U"", U"The plugin gave nothing to show."}
                                  : QuickViewLines(SplitPages(ReadStart(file)).front(), rows);
        // The plugin may have closed its panel or changed what is current meanwhile.
        view.key = QuickViewKey();
      }
    }
  } else if (const LocalEntry* entry = sides_[active_].local.CurrentEntry()) {
    view.title = DecodeUtf8(entry->name);
    // ".." gets a title but no lines.
    if (entry->name == "..") view.lines = {};
    else if (entry->folder) view.lines = {U"", U"Folder " + view.title};
    else view.lines = QuickViewLines(ReadStart(sides_[active_].local.PathOf(*entry)), rows);
  }
  quick_view_ = std::move(view);
}

}  // namespace host
