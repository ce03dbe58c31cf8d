// Registry access for the mailbox tests: stored values as raw bytes.
#pragma once

#include <string>

#include "platform/registry.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"

namespace corvane {

// The bytes stored under the value, its NUL included; "<missing>" when there is none.
inline std::string RawMailboxValue(const char* mailbox, const char* name) {
  char path[kKeyPathSize];
  JoinKeyPath(path, MailboxesPath, mailbox);
  platform::RegKey key = 0;
  if (platform::RegOpenKey(path, &key) != platform::kRegOk) return "<missing>";
  uint32_t size = 0;
  std::string data;
  if (platform::RegQueryValue(key, name, nullptr, nullptr, &size) == platform::kRegOk) {
    data.resize(size);
    platform::RegQueryValue(key, name, nullptr, data.data(), &size);
  } else {
    data = "<missing>";
  }
  platform::RegCloseKey(key);
  return data;
}

inline int StoredMailboxInt(const char* mailbox, const char* name) {
  int value = -12345;
  ReadInt(HKEY_CURRENT_USER_ROOT, MailboxesPath, mailbox, name, &value, -12345);
  return value;
}

inline bool MailboxKeyExists(const char* mailbox) {
  char path[kKeyPathSize];
  JoinKeyPath(path, MailboxesPath, mailbox);
  platform::RegKey key = 0;
  if (platform::RegOpenKey(path, &key) != platform::kRegOk) return false;
  platform::RegCloseKey(key);
  return true;
}

}  // namespace corvane
