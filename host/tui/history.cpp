/*
 * Keeps each edit field's history as a registry key under root_, with values named by position
 * "0", "1" and on, latest first. Add reads the whole list through Entries, reorders it in memory
 * and writes it back value by value.
 */
#include "host/tui/history.h"

#include <algorithm>
#include <cstring>

#include "platform/registry.h"

namespace host {

std::string History::KeyOf(const std::string& name) const {
  // A history name is one key name: a "\" in it must not open further keys.
  std::string safe = name;
  std::replace(safe.begin(), safe.end(), '\\', '/');
  return root_ + "\\" + safe;
}

std::vector<std::string> History::Entries(const std::string& name) const {
  std::vector<std::string> entries;
  if (name.empty()) return entries;
  platform::RegKey key = 0;
  if (platform::RegOpenKey(KeyOf(name).c_str(), &key) != platform::kRegOk) return entries;
  // Reading stops at the first missing value; values that are not strings, or are empty, are
  // skipped without ending the list.
  for (size_t i = 0; i < kLimit; ++i) {
    char text[512];
    uint32_t size = sizeof text;
    uint32_t type = 0;
    if (platform::RegQueryValue(key, std::to_string(i).c_str(), &type, text, &size) != platform::kRegOk) break;
    if (type != platform::kRegSz || size == 0) continue;
    // strnlen stops at the stored terminator, and the size caps it when no terminator was stored.
    entries.emplace_back(text, strnlen(text, size));
  }
  platform::RegCloseKey(key);
  return entries;
}

void History::Add(const std::string& name, const std::string& text) {
  if (name.empty() || text.empty()) return;
  std::vector<std::string> entries = Entries(name);
  entries.erase(std::remove(entries.begin(), entries.end(), text), entries.end());
  // A text is cut to 511 bytes so that with its terminator it fits the 512-byte buffer Entries
  // reads into.
  entries.insert(entries.begin(), text.substr(0, 511));
  if (entries.size() > kLimit) entries.resize(kLimit);
  platform::RegKey key = 0;
  if (platform::RegCreateKey(KeyOf(name).c_str(), &key, nullptr) != platform::kRegOk) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    platform::RegSetValue(key, std::to_string(i).c_str(), platform::kRegSz, entries[i].c_str(),
                          static_cast<uint32_t>(entries[i].size() + 1));
  }
  platform::RegCloseKey(key);
}

}  // namespace host
