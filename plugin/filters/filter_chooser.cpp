#include "plugin/filters/filter_chooser.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "plugin/filters/filter_file.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

struct FilterFileEntry {
  char Name[kFilterNameSize];
  char Path[kFilterPathSize];
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The extension compares in any case, as filter files copied from other systems
// may carry it in capitals.
bool HasFilterExtension(const char* name) {
  size_t length = std::strlen(name);
  return length > 4 && CompareNoCase(name + length - 4, ".cvf") == 0;
}

// Entries whose names start with "." and folders are left out. Anything else named
// *.cvf is listed, so that a file that cannot be read shows up as "?".
std::vector<FilterFileEntry> FindFilterFiles(const char* folder) {
  std::vector<FilterFileEntry> files;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder));
  if (dir == nullptr) return files;
  const size_t folder_length = std::strlen(folder);
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    if (name[0] == '.' || !HasFilterExtension(name)) continue;
    FilterFileEntry file;
    file.Name[0] = '\0';
    if (FormatText(file.Path, sizeof(file.Path), "%s%s", folder, name) != folder_length + std::strlen(name)) continue;
    struct stat st;
    if (::stat(file.Path, &st) == 0 && S_ISDIR(st.st_mode)) continue;
    files.push_back(file);
  }
  // The file system gives its entries in no particular order; the menu keeps one.
  std::sort(files.begin(), files.end(),
            [](const FilterFileEntry& a, const FilterFileEntry& b) { return std::strcmp(a.Path, b.Path) < 0; });
  return files;
}

}  // namespace

int ChooseFilterFile(const char* module_path, char* path) {
  char folder[kFilterPathSize];
  CopyText(folder, module_path);
  char* slash = std::strrchr(folder, '/');
  if (slash != nullptr) {
    slash[1] = '\0';
  } else {
    folder[0] = '\0';
  }
  AppendText(folder, "FILTERS/");

  std::vector<FilterFileEntry> files;
  std::vector<FarMenuItem> items;
  try {
    files = FindFilterFiles(folder);
    if (files.empty()) {
      ShowError(Msg(233));
      return 0;
    }
    items.resize(files.size());
  } catch (const std::bad_alloc&) {
    ShowError(Msg(16));
    return 0;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    ReadFilterName(files[i].Path, files[i].Name);
    // A file that names no filter is shown by its file name rather than as an empty line.
    const char* shown = files[i].Name[0] != '\0' ? files[i].Name : std::strrchr(files[i].Path, '/') + 1;
    std::memset(&items[i], 0, sizeof(items[i]));
    CopyText(items[i].Text, shown);
  }
  items[0].Selected = 1;
  int chosen = Startup.Menu(Startup.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, Msg(234), nullptr, "Contents",
                            nullptr, nullptr, items.data(), static_cast<int>(items.size()));
  if (chosen < 0 || chosen >= static_cast<int>(files.size())) return 0;
  CopyText(path, kFilterPathSize, files[chosen].Path);
  return 1;
}

}  // namespace corvane
