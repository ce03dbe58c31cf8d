#include "plugin/compose/header_field.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

namespace {

bool StartsWithNoCase(const char* text, const char* prefix, size_t prefix_length) {
  return strnlen(text, prefix_length) == prefix_length &&
         CompareNoCaseN(text, prefix, prefix_length) == 0;
}

// Where the field's name begins: the first place right after a line feed, or else the
// very start of the block. A name inside another (X-Subject:) never counts.
const char* FindFieldName(const char* block, const char* name, size_t name_length) {
  for (const char* lf = strchr(block, '\n'); lf != nullptr; lf = strchr(lf + 1, '\n')) {
    if (StartsWithNoCase(lf + 1, name, name_length)) return lf + 1;
  }
  return StartsWithNoCase(block, name, name_length) ? block : nullptr;
}

}  // namespace

int GetHeaderField(const char* block, const char* name, char* value, size_t capacity) {
  if (capacity == 0) return 1;
  value[0] = '\0';
  if (block == nullptr || name == nullptr || *name == '\0') return 1;
  const size_t name_length = strlen(name);
  const char* p = FindFieldName(block, name, name_length);
  if (p == nullptr) return 1;
  p += name_length;
  while (*p == ' ' || *p == '\t') ++p;

  size_t used = 0;
  while (*p != '\0' && used + 1 < capacity) {
    if (*p == '\r' || *p == '\n') {
      int line_feeds = 0;
      for (; *p == '\r' || *p == '\n'; ++p) line_feeds += *p == '\n';
      // A blank line ends the header: what follows is the body, never a continuation.
      if (line_feeds > 1 || (*p != ' ' && *p != '\t')) break;
      continue;
    }
    value[used++] = *p++;
  }
  value[used] = '\0';
  return 0;
}

}  // namespace corvane
