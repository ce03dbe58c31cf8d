/*
 * Holds the entries of one local folder for a panel. Load reads them with readdir and lstat, uses
 * stat on a link to get its target's kind, size and time, adds ".." below the root, and sorts the
 * entries. Reload and SetSort rebuild or reorder the list and then restore the cursor, and for
 * Reload the selection too, by entry name, since positions change. Each sort bumps
 * layout_version_, while selection and cursor changes leave it alone. Chosen falls back to the
 * current entry when nothing is selected.
 */
#include "host/tui/local_panel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "host/tui/mask.h"

namespace host {

// Delegates to CompareNames, the comparison the sort uses for names.
bool NameLess(const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; }

bool LocalPanel::Load(const std::string& folder, std::string* error) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    *error = folder + ": " + std::strerror(errno);
    return false;
  }
  std::vector<LocalEntry> entries;
  // An entry whose lstat fails is still listed, with its kind, size and time left at zero.
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    LocalEntry entry;
    entry.name = name;
    // Records the order readdir gave, which is passed to the sort in its item.
    entry.read_index = static_cast<int>(entries.size());
    // At the root the folder is not repeated, so "/" and "etc" give "/etc" rather than "//etc".
    std::string path = (folder == "/" ? "" : folder) + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      entry.link = S_ISLNK(st.st_mode);
      if (entry.link) {
        struct stat target {};
        // A link whose target cannot be read keeps its own lstat data, so it shows as a
        // non-folder.
        if (stat(path.c_str(), &target) == 0) st = target;
      }
      entry.folder = S_ISDIR(st.st_mode);
      entry.size = static_cast<uint64_t>(st.st_size);
      entry.mtime = st.st_mtime;
    }
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  if (folder != "/") {
    LocalEntry up;
    up.name = "..";
    up.folder = true;
    entries.push_back(up);
  }
  // Panel state is replaced only after a successful read, so a failed Load leaves the old folder
  // and entries.
  folder_ = folder;
  entries_ = std::move(entries);
  Sort();
  current_ = 0;
  top = 0;
  return true;
}

bool LocalPanel::Reload(std::string* error) {
  // The cursor and selection are saved by name before reloading, because the new read may add,
  // drop or reorder entries.
  std::string current_name = CurrentEntry() ? CurrentEntry()->name : "";
  int old_current = current_, old_top = top;
  std::set<std::string> selected;
  for (const LocalEntry& e : entries_) {
    if (e.selected) selected.insert(e.name);
  }
  if (!Load(folder_, error)) return false;
  for (LocalEntry& e : entries_) e.selected = selected.count(e.name) > 0;
  // If the current entry is gone, the cursor keeps its old index, clamped to the new count.
  if (!SetCurrent(current_name)) SetCurrent(std::min(old_current, count() - 1));
  top = old_top;
  return true;
}

void LocalPanel::Sort() {
  // Bumped on every sort, including the one inside Load.
  ++layout_version_;
  auto item = [](const LocalEntry& e) { return SortItem{e.name, e.folder, e.mtime, e.size, e.read_index}; };
  std::sort(entries_.begin(), entries_.end(),
            [&](const LocalEntry& a, const LocalEntry& b) { return SortLess(item(a), item(b), sort_); });
}

void LocalPanel::SetSort(const PanelSort& sort) {
  std::string current_name = CurrentEntry() ? CurrentEntry()->name : "";
  sort_ = sort;
  Sort();
  SetCurrent(current_name);
}

// An empty list clamps the cursor to 0.
void LocalPanel::SetCurrent(int index) { current_ = std::clamp(index, 0, std::max(0, count() - 1)); }

bool LocalPanel::SetCurrent(const std::string& name) {
  for (int i = 0; i < count(); ++i) {
    if (entries_[i].name == name) {
      current_ = i;
      return true;
    }
  }
  return false;
}

const LocalEntry* LocalPanel::CurrentEntry() const {
  return current_ >= 0 && current_ < count() ? &entries_[current_] : nullptr;
}

void LocalPanel::Toggle(int index) {
  if (index >= 0 && index < count()) Select(index, !entries_[index].selected);
}

void LocalPanel::Select(int index, bool selected) {
  // Out-of-range indexes are ignored, and ".." can never be selected.
  if (index < 0 || index >= count() || entries_[index].name == "..") return;
  entries_[index].selected = selected;
}

int LocalPanel::SelectByMask(const std::string& masks, bool selected, bool folders) {
  int changed = 0;
  for (LocalEntry& e : entries_) {
    // Entries already in the wanted state are skipped, so the result counts only real changes.
    if (e.name == ".." || (e.folder && !folders) || e.selected == selected) continue;
    if (!MatchMask(masks, e.name)) continue;
    e.selected = selected;
    ++changed;
  }
  return changed;
}

void LocalPanel::InvertSelection() {
  for (LocalEntry& e : entries_) {
    // Folders are left as they are.
    if (e.name != ".." && !e.folder) e.selected = !e.selected;
  }
}

void LocalPanel::ClearSelection() {
  for (LocalEntry& e : entries_) e.selected = false;
}

int LocalPanel::selected_count() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const LocalEntry& e) { return e.selected; }));
}

std::vector<const LocalEntry*> LocalPanel::Chosen() const {
  std::vector<const LocalEntry*> chosen;
  for (const LocalEntry& e : entries_) {
    if (e.selected) chosen.push_back(&e);
  }
  if (chosen.empty() && CurrentEntry() != nullptr && CurrentEntry()->name != "..") chosen.push_back(CurrentEntry());
  return chosen;
}

std::string LocalPanel::PathOf(const LocalEntry& entry) const {
  return (folder_ == "/" ? "" : folder_) + "/" + entry.name;
}

std::string LocalPanel::Parent(std::string* child_name) const {
  size_t slash = folder_.rfind('/');
  if (folder_ == "/" || slash == std::string::npos) {
    if (child_name) child_name->clear();
    return "/";
  }
  if (child_name) *child_name = folder_.substr(slash + 1);
  // Example: "/home/user" gives "/home" with child "user", and "/home" gives "/" with child
  // "home". A folder with no '/' also gives "/" and an empty child.
  return slash == 0 ? "/" : folder_.substr(0, slash);
}

}  // namespace host
