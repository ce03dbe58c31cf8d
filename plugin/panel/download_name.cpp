#include "plugin/panel/download_name.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstring>

#include "plugin/panel/expand_name_format.h"
#include "plugin/shell/next_free_number.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr size_t kPatternNameSize = 260;  // 259 characters
// The most a numbered name can need for its number: more tries than this are never made.
constexpr int kMaxNameTries = 100000;

const char* ColumnText(const PluginPanelItem& item, int column) {
  if (item.CustomColumnData == nullptr || item.CustomColumnNumber <= column) return "";
  const char* text = item.CustomColumnData[column];
  return text != nullptr ? text : "";
}

// destination + name [+ number] [+ "." + Extension]; the name is cut so that the whole
// last component stays within what a file name may hold.
void JoinName(const char* folder, const char* name, int number, bool extension, char* path, size_t capacity) {
  char suffix[64] = "";
  if (number > 0) FormatText(suffix, sizeof(suffix), "%d", number);
  if (extension && Extension[0] != '\0') {
    AppendText(suffix, ".");
    AppendText(suffix, Extension);
  }
  size_t room = NAME_MAX - std::strlen(suffix);
  CopyText(path, capacity, folder);
  AppendTextN(path, capacity, name, room);
  AppendText(path, capacity, suffix);
}

}  // namespace

bool PathExists(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

void ResolveDestination(const char* destination, bool auto_number, DownloadDestination* out) {
  CopyText(out->Path, destination);
  out->AutoNumber = auto_number;
  size_t length = std::strlen(out->Path);
  struct stat info;
  if (length > 0 && out->Path[length - 1] == '/') {
    out->IsFolder = true;
  } else if (length > 0 && stat(out->Path, &info) == 0 && S_ISDIR(info.st_mode)) {
    out->IsFolder = true;
    AppendText(out->Path, "/");
  } else {
    out->IsFolder = false;
  }
}

void DownloadFileName(const DownloadDestination& destination, bool pop3, const PluginPanelItem& item, char* path,
                      size_t capacity) {
  if (!destination.IsFolder) {
    CopyText(path, capacity, destination.Path);
    return;
  }
  if (UseNameFt != 0) {
    char name[kPatternNameSize];
    ExpandNameFormat(NameFormat, ColumnText(item, 0), ColumnText(item, 2), ColumnText(item, 1), name, sizeof(name));
    for (int k = 0; k < kMaxNameTries; ++k) {
      JoinName(destination.Path, name, k, pop3, path, capacity);
      if (!destination.AutoNumber || !PathExists(path)) return;
    }
    return;
  }
  if (destination.AutoNumber) {
    char name[64];
    long number = NextFreeNumber(destination.Path);
    if (Extension[0] != '\0') {
      FormatText(name, sizeof(name), "%08ld.%s", number, Extension);
    } else {
      FormatText(name, sizeof(name), "%08ld", number);
    }
    CopyText(path, capacity, destination.Path);
    AppendText(path, capacity, name);
    return;
  }
  // The item's own name is made by this plugin from a number; it is cleaned anyway.
  char name[sizeof(item.FindData.cFileName)];
  CopyText(name, item.FindData.cFileName);
  CleanFileName(name, sizeof(name));
  CopyText(path, capacity, destination.Path);
  AppendText(path, capacity, name);
}

}  // namespace corvane
