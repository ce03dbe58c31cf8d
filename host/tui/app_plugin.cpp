// The file manager's commands that reach the plugin: its panel, the disks and plugins
// menus, configuration, and copying between its panel and the file panel.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "host/core/host.h"
#include "host/tui/app.h"
#include "host/tui/plugin_view.h"
#include "host/tui/tui_front_end.h"
#include "platform/code_page.h"

namespace host {

namespace {

// The last part of a plugin directory path ("Box\\INBOX" -> "INBOX").
std::string LastPart(const std::string& path) {
  // Everything after the last slash or backslash; with no separator the whole path is returned,
  // and a trailing separator gives "".
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Home() {
  const char* home = getenv("HOME");
  // Falls back to "/" when HOME is unset or empty.
  return home && *home ? home : "/";
}

// Mounted file systems a user may want to go to: real devices, not the kernel's own.
std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  FILE* mounts = std::fopen("/proc/self/mounts", "r");
  if (mounts == nullptr) return points;
  char device[512], point[1024], type[64];
  // Each line gives the device, the mount point and the type, and the rest of the line is skipped.
  // The widths keep each field inside its buffer, and the loop ends at end of file or at the first
  // line that does not yield three fields.
  while (std::fscanf(mounts, "%511s %1023s %63s %*[^\n]", device, point, type) == 3) {
    // Devices outside /dev are the kernel's pseudo file systems. The root is left out because the
    // menu offers it as its own entry.
    if (std::strncmp(device, "/dev/", 5) != 0 || std::strcmp(point, "/") == 0) continue;
    // This is a prefix test, so any mount point starting with "/boot" or "/snap" is dropped.
    if (std::strncmp(point, "/boot", 5) == 0 || std::strncmp(point, "/snap", 5) == 0) continue;
    points.push_back(point);
    // The menu lists at most 8 mount points.
    if (points.size() >= 8) break;
  }
  std::fclose(mounts);
  return points;
}

}  // namespace

bool App::OpenPluginOn(int side, int open_from, intptr_t item) {
  // Any open plugin panel closes first, even if the new open then fails and leaves no plugin panel
  // at all.
  if (plugin_side_ >= 0) ClosePluginPanel();
  bool opened = host_.panel().Open(open_from, item);
  if (!opened) return false;
  plugin_side_ = side;
  sides_[side].top = 0;
  active_ = side;
  // The plugin may close its panel while it opens, and that case is handled here.
  AfterPluginCall();
  return true;
}

void App::ClosePluginPanel() {
  if (plugin_side_ < 0) return;
  int side = plugin_side_;
  plugin_side_ = -1;
  host_.panel().Close();
  // The file panel that was hidden under the plugin rereads, since its folder may have changed
  // meanwhile.
  ReloadLocal(side);
}

void App::AfterPluginCall() {
  // The plugin may have asked to close its panel (FCTL_CLOSEPLUGIN).
  if (plugin_side_ >= 0 && !host_.panel().is_open()) {
    // This follows every call into the plugin. When the panel turns out closed, the log is
    // searched newest first for the last close request, and that request's text is the folder to
    // go to.
    int side = plugin_side_;
    plugin_side_ = -1;
    std::string folder;
    const auto& log = host_.panel().control_log();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->command == FCTL_CLOSEPLUGIN) {
        folder = it->text;  // a path: UTF-8 on disk, whatever the console page
        break;
      }
    }
    struct stat st {};
    // The folder is used only when it is an absolute path to an existing directory; otherwise the
    // side keeps its earlier folder and just rereads it.
    if (!folder.empty() && folder[0] == '/' && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      ChangeFolder(side, folder);
    } else {
      ReloadLocal(side);
    }
  }
  // The log is emptied after each call while the panel stays open, so the next search sees only
  // requests made by later calls.
  if (plugin_side_ >= 0) host_.panel().ClearControlLog();
}

void App::RebuildOrder() {
  if (plugin_side_ < 0) return;
  Side& side = sides_[plugin_side_];
  const PluginPanel& panel = host_.panel();
  PanelSort sort = SortOf(plugin_side_);
  // The cached display order is reused until the listing version or the sort changes.
  // order_version counts the rebuilds.
  if (side.order_made && side.order_listing == panel.listing_version() && side.order_sort == sort) return;
  side.order = PluginDisplayOrder(panel, sort);
  side.order_made = true;
  side.order_listing = panel.listing_version();
  side.order_sort = sort;
  ++side.order_version;
}

void App::EnterPlugin() {
  PluginPanel& panel = host_.panel();
  if (panel.item_count() == 0) return;
  const PluginPanelItem& item = panel.item(panel.current());
  std::string name = item.FindData.cFileName;
  // ".." goes through PluginParent so the cursor can return to the directory being left.
  if (name == "..") {
    PluginParent();
    return;
  }
  if (!(item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  // The view scrolls back to the top only when the plugin accepted the directory change.
  if (panel.SetDirectory(name)) sides_[plugin_side_].top = 0;
  AfterPluginCall();
}

void App::PluginParent() {
  PluginPanel& panel = host_.panel();
  // The name of the directory being left is taken before the change, e.g. "INBOX" from
  // "Box\\INBOX". After going up the cursor is put on it, but only if the change worked and the
  // panel is still open.
  std::string left = LastPart(panel.description().cur_dir);
  int ok = panel.SetDirectory("..");
  AfterPluginCall();
  if (ok && plugin_side_ >= 0 && !left.empty()) panel.SetCurrent(left);
}

void App::CopyFromPlugin(bool move) {
  PluginPanel& panel = host_.panel();
  if (panel.item_count() == 0) return;
  int other = 1 - plugin_side_;
  // Paths cross to the plugin as the file system names them (UTF-8), never converted.
  std::string destination = sides_[other].local.folder();
  // The destination is the other side's folder; no mode flags are passed.
  int result = panel.GetFiles(move, &destination, 0);
  AfterPluginCall();
  // The selection is cleared only when GetFiles returned 1 and the panel survived the call.
  if (result == 1 && plugin_side_ >= 0) panel.ClearSelection();
  ReloadLocal(other);
}

void App::PutToPlugin(bool move) {
  LocalPanel& local = sides_[active_].local;
  std::vector<const LocalEntry*> chosen = local.Chosen();
  if (chosen.empty()) return;
  std::vector<PluginPanelItem> items;
  std::vector<std::string> names;
  for (const LocalEntry* e : chosen) {
    const std::string& console = e->name;  // a file name: UTF-8 whatever the console page
    // The name plus its terminator must fit cFileName. A name that does not fit is reported and
    // left out, and the others still go.
    if (console.size() >= sizeof(PluginFindData::cFileName)) {
      ui_.ShowError("The name \"" + e->name + "\" is too long to hand to the plugin; it is left out.");
      continue;
    }
    PluginPanelItem item{};
    // Folders carry the directory attribute and files the archive attribute. All three times are
    // set to the modification time.
    item.FindData.dwFileAttributes = e->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    item.FindData.ftLastWriteTime = FileTimeOf(e->mtime);
    item.FindData.ftCreationTime = item.FindData.ftLastWriteTime;
    item.FindData.ftLastAccessTime = item.FindData.ftLastWriteTime;
    // The 64-bit size is split into 32-bit halves: 5 GiB (0x140000000) gives high 1 and low
    // 0x40000000.
    item.FindData.nFileSizeHigh = static_cast<uint32_t>(e->size >> 32);
    item.FindData.nFileSizeLow = static_cast<uint32_t>(e->size & 0xFFFFFFFF);
    std::memcpy(item.FindData.cFileName, console.c_str(), console.size() + 1);
    // Every item starts selected; the loop after PutFiles reads which ones the plugin cleared.
    item.Flags = PPIF_SELECTED;
    items.push_back(item);
    // names runs parallel to items, so index i names items[i].
    names.push_back(e->name);
  }
  if (items.empty()) return;
  // Names are relative to the working folder, which is this panel's.
  if (chdir(local.folder().c_str()) != 0) {
    ui_.ShowError("Cannot enter the folder " + local.folder() + ": " + std::strerror(errno));
    return;
  }
  host_.panel().PutFiles(items, move, 0);
  AfterPluginCall();
  // What the plugin took is no longer selected here.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!(items[i].Flags & PPIF_SELECTED)) {
      for (int k = 0; k < local.count(); ++k) {
        // Entries are matched by name, one scan of the panel per item.
        if (local.entries()[k].name == names[i]) local.Select(k, false);
      }
    }
  }
  if (plugin_side_ >= 0) {
    // The plugin panel rereads so that what was put appears in it.
    host_.panel().Read();
    AfterPluginCall();
  }
  ReloadLocal(active_);
}

std::string App::FetchPluginItem(std::unique_ptr<platform::TempFolder>* folder, bool quiet) {
  PluginPanel& panel = host_.panel();
  *folder = std::make_unique<platform::TempFolder>(kViewFolderPrefix);
  if ((*folder)->path() == nullptr) {
    if (!quiet) ui_.ShowError("Cannot create a temporary folder: " + std::string(std::strerror(errno)));
    return "";
  }
  std::string destination = (*folder)->path();
  // The current item is fetched silently in view mode. The result is the first regular file found
  // by walking the folder recursively, and a walk error ends the search.
  int result = panel.GetFiles(false, &destination, OPM_SILENT | OPM_VIEW, true);
  AfterPluginCall();
  if (result != 1) return "";
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::recursive_directory_iterator it((*folder)->path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) return it->path().string();
  }
  if (!quiet) ui_.ShowError("The plugin gave no file to view.");
  return "";
}

void App::ViewPluginFile() {
  PluginPanel& panel = host_.panel();
  if (panel.item_count() == 0) return;
  const PluginPanelItem& item = panel.item(panel.current());
  if (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
  std::string name = item.FindData.cFileName;
  std::unique_ptr<platform::TempFolder> folder;
  // folder lives until the end of this method, so the fetched file is kept while the viewer shows
  // it under the plugin's own name.
  std::string file = FetchPluginItem(&folder, false);
  if (!file.empty()) ui_.Viewer(file, name);
}

void App::DisksMenu(int side) {
  std::vector<std::string> items;
  std::vector<std::string> folders;
  items.push_back("&~  Home        " + Home());
  folders.push_back(Home());
  items.push_back("&/  Root");
  folders.push_back("/");
  for (const std::string& point : MountPoints()) {
    items.push_back("    " + point);
    folders.push_back(point);
  }
  PluginInfo info = host_.GetPluginInfo();
  // The plugin entries start one past a blank separator. With 2 mount points, folders holds 4
  // entries, the separator sits at 4 and the plugin entries start at 5, so choosing 6 opens disk
  // menu item 1.
  size_t plugin_first = items.size() + 1;
  if (info.DiskMenuStringsNumber > 0 && info.DiskMenuStrings != nullptr) {
    items.push_back("");
    for (int i = 0; i < info.DiskMenuStringsNumber; ++i) {
      std::string text = platform::ConsoleToUtf8(info.DiskMenuStrings[i] ? info.DiskMenuStrings[i] : "");
      int digit = info.DiskMenuNumbers != nullptr ? info.DiskMenuNumbers[i] : -1;
      // A number from 0 to 9 becomes a hotkey such as "&3"; any other number, or a missing list,
      // gives no hotkey.
      std::string hot = digit >= 0 && digit <= 9 ? "&" + std::to_string(digit) : " ";
      items.push_back(hot + "  " + text);
    }
  }
  int chosen = ui_.Choose(side == 0 ? "Left panel" : "Right panel", items, 0, ":DisksMenu");
  if (chosen < 0) return;
  // A folder entry closes the plugin panel when it occupies this side, then makes the side active.
  // Choosing the separator passes both tests and does nothing.
  if (static_cast<size_t>(chosen) < folders.size()) {
    if (plugin_side_ == side) ClosePluginPanel();
    ChangeFolder(side, folders[chosen]);
    active_ = side;
    return;
  }
  if (static_cast<size_t>(chosen) >= plugin_first) {
    OpenPluginOn(side, OPEN_DISKMENU, static_cast<intptr_t>(chosen - plugin_first));
  }
}

void App::PluginsMenu() {
  PluginInfo info = host_.GetPluginInfo();
  if (info.PluginMenuStringsNumber <= 0 || info.PluginMenuStrings == nullptr) {
    ui_.Ask("Plugins", {"The plugin offers nothing in the plugins menu."}, {"OK"});
    return;
  }
  std::vector<std::string> items;
  for (int i = 0; i < info.PluginMenuStringsNumber; ++i) {
    items.push_back(platform::ConsoleToUtf8(info.PluginMenuStrings[i] ? info.PluginMenuStrings[i] : ""));
  }
  int chosen = ui_.Choose("Plugins", items, 0, ":PluginsMenu");
  if (chosen < 0) return;
  // The chosen index is passed as the item to open.
  OpenPluginOn(active_, OPEN_PLUGINSMENU, chosen);
}

void App::ConfigurationMenu() {
  PluginInfo info = host_.GetPluginInfo();
  if (info.PluginConfigStringsNumber <= 0 || info.PluginConfigStrings == nullptr) {
    ui_.Ask("Configuration", {"The plugin has nothing to configure."}, {"OK"});
    return;
  }
  // With a single configuration entry it is configured directly, with no menu.
  int chosen = 0;
  if (info.PluginConfigStringsNumber > 1) {
    std::vector<std::string> items;
    for (int i = 0; i < info.PluginConfigStringsNumber; ++i) {
      items.push_back(platform::ConsoleToUtf8(info.PluginConfigStrings[i] ? info.PluginConfigStrings[i] : ""));
    }
    chosen = ui_.Choose("Plugins configuration", items, 0, ":Configuration");
    if (chosen < 0) return;
  }
  host_.Configure(chosen);
}

}  // namespace host
