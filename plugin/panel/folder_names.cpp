/*
 * Maps folder names to panel names and back by adding or removing one trailing tilde on names of
 * one or two dots.
 */
#include "plugin/panel/folder_names.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {
namespace {

// "." or "..", then `tildes` or more tildes and nothing else.
bool IsDotsAndTildes(const char* name, size_t tildes) {
  size_t dots = 0;
  while (name[dots] == '.') ++dots;
  if (dots == 0 || dots > 2) return false;
  size_t count = 0;
  while (name[dots + count] == '~') ++count;
  return name[dots + count] == '\0' && count >= tildes;
}

}  // namespace

void ShownFolderName(const char* folder, char* shown, size_t capacity) {
  CopyText(shown, capacity, folder);
  // With zero tildes required, ".." shows as "..~" and "..~" as "..~~".
  if (IsDotsAndTildes(folder, 0)) AppendText(shown, capacity, "~");
}

void ServerFolderName(const char* shown, char* folder, size_t capacity) {
  CopyText(folder, capacity, shown);
  // Only a name with a tilde loses one, so "..~~" returns to "..~".
  if (IsDotsAndTildes(shown, 1)) folder[std::strlen(folder) - 1] = '\0';
}

}  // namespace corvane
