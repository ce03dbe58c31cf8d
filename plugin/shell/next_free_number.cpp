/*
 * Scans a folder for message files and gives the number after the largest one found.
 */
#include "plugin/shell/next_free_number.h"

#include <dirent.h>

#include <cstring>

#include "plugin/shell/message_file_name.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

bool HasMessageExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (Extension[0] == '\0') return dot == nullptr;
  return dot != nullptr && CompareNoCase(dot + 1, Extension) == 0;
}

}  // namespace

long NextFreeNumber(const char* folder) {
  DIR* dir = opendir(folder[0] != '\0' ? folder : ".");
  // An unreadable folder counts as empty.
  if (dir == nullptr) return 1;
  long largest = 0;
  while (const dirent* entry = readdir(dir)) {
    // With Extension "msg", files 0007.msg and 0012.MSG give 13.
    if (!HasMessageExtension(entry->d_name)) continue;
    long number = MessageNumberOf(entry->d_name);
    if (number > largest) largest = number;
  }
  closedir(dir);
  // At the largest 32-bit number the result stays there instead of going past it.
  return largest < 0x7FFFFFFFL ? largest + 1 : largest;
}

}  // namespace corvane
