#include "plugin/compose/saved_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plugin/shell/next_free_number.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Numbers tried after the first free one when another writer took it meanwhile.
constexpr int kNumbersTried = 100;

void Start(SavedCopyFile* copy) {
  if (copy->File) SaveCopy(copy, kCopyAbort);
  long number = NextFreeNumber(SaveDir);
  for (int tried = 0; tried < kNumbersTried; ++tried, ++number) {
    char name[kSavedCopyNameSize];
    if (!SavedCopyName(number, name, sizeof(name))) return;
    // Never over an existing file, nor through a link someone left under that name.
    std::FILE* file = std::fopen(name, "wbx");
    if (file != nullptr) {
      copy->File.reset(file);
      CopyText(copy->Name, name);
      return;
    }
    if (errno != EEXIST) return;
  }
}

void Line(SavedCopyFile* copy, const char* line, size_t length) {
  if (!copy->File || line == nullptr) return;
  if (length > 0 && line[0] == '.') {
    if (length < 2 || line[1] != '.') return;  // the end-of-data line
    ++line;
    --length;
  }
  std::fwrite(line, 1, length, copy->File.get());
}

}  // namespace

bool SavedCopyName(long number, char* name, size_t capacity) {
  const size_t folder_length = std::strlen(SaveDir);
  const char* pattern = folder_length == 0 || SaveDir[folder_length - 1] == '/' ? "%s%08ld.%s" : "%s/%08ld.%s";
  // Formatted with room to spare, so that a name cut short is seen and never used.
  char full[sizeof(SaveDir) + sizeof(Extension) + 32];
  const size_t length = FormatText(full, sizeof(full), pattern, SaveDir, number, Extension);
  if (length >= capacity) return false;
  CopyText(name, capacity, full);
  return true;
}

void SaveCopy(SavedCopyFile* copy, SaveCopyMode mode, const char* line, size_t length) {
  switch (mode) {
    case kCopyStart:
      if (SaveMessages != 0) Start(copy);
      return;
    case kCopyLine:
      Line(copy, line, length);
      return;
    case kCopyFinish: {
      if (!copy->File) return;
      std::FILE* file = copy->File.release();
      const bool written = std::ferror(file) == 0;
      if (std::fclose(file) != 0 || !written) std::remove(copy->Name);
      copy->Name[0] = '\0';
      return;
    }
    case kCopyAbort:
      if (!copy->File) return;
      copy->File.reset();
      std::remove(copy->Name);
      copy->Name[0] = '\0';
      return;
  }
}

}  // namespace corvane
