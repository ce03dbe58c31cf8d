/*
 * Implements registry-style keys and values on a SQLite database: keys are rows of a keys table
 * linked by parent id under kRootKey, values are rows of key_values identified by key id and name.
 * Each call opens its own read or write transaction, checks the handle against the database and
 * calls Commit only after every step succeeded; an early return skips Commit. A key handle is just
 * the row id, so closing releases nothing and a handle stops working once its key is deleted.
 * Paths are split on backslashes before any lookup.
 */
#include "platform/registry.h"

#include <cstring>
#include <vector>

#include "platform/registry_database.h"

namespace platform {
namespace {

using registry::kRootKey;
using registry::Statement;
using registry::Transaction;

// Key names between "\"; empty names (doubled or outer separators) are skipped.
std::vector<std::string> SplitPath(const char* path) {
  std::vector<std::string> names;
  std::string name;
  for (const char* c = path;; ++c) {
    if (*c == '\\' || *c == '\0') {
      // Clearing after the move leaves name empty for the next name, since a moved-from string's
      // content is unspecified.
      if (!name.empty()) names.push_back(std::move(name));
      name.clear();
      if (*c == '\0') break;
    } else {
      name += *c;
    }
  }
  return names;
}

// The id of the named subkey; 0 when there is none, -1 when the database failed.
int64_t FindSubkey(sqlite3* db, int64_t parent, const std::string& name) {
  Statement query(db, "SELECT id FROM keys WHERE parent = ? AND name = ?");
  query.Bind(1, parent).Bind(2, name);
  int step = query.Step();
  if (step == SQLITE_ROW) return query.Int(0);
  // Any step result other than a row or done is a database error.
  return step == SQLITE_DONE ? 0 : -1;
}

// Walks the path from the root: the key's id, 0 when a key is missing, -1 on failure.
int64_t FindKey(sqlite3* db, const std::vector<std::string>& names) {
  // An empty path stays at the root and gives kRootKey.
  int64_t id = kRootKey;
  for (const std::string& name : names) {
    id = FindSubkey(db, id, name);
    // Stops at the first missing key (0) or failure (-1) and passes that on.
    if (id <= 0) return id;
  }
  return id;
}

// kRegOk when the handle names a key that still exists.
int CheckKey(sqlite3* db, RegKey key) {
  // Handles come from row ids, so zero or a negative value is refused without a query.
  if (key <= 0) return kRegInvalid;
  Statement query(db, "SELECT 1 FROM keys WHERE id = ?");
  query.Bind(1, key);
  int step = query.Step();
  if (step == SQLITE_ROW) return kRegOk;
  return step == SQLITE_DONE ? kRegInvalid : kRegFailed;
}

// A null value name and an empty one name the same value.
std::string ValueName(const char* name) { return name == nullptr ? std::string() : std::string(name); }

}  // namespace

int RegCreateKey(const char* path, RegKey* key, int* disposition) {
  if (path == nullptr || key == nullptr) return kRegInvalid;
  // Every missing key along the path is inserted inside this one transaction, and Commit runs only
  // after the whole path exists.
  Transaction transaction(Transaction::kWrite);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  int64_t id = kRootKey;
  bool created = false;
  for (const std::string& name : SplitPath(path)) {
    int64_t child = FindSubkey(db, id, name);
    if (child < 0) return kRegFailed;
    // Only the last name decides the disposition: a path whose final key existed reports
    // kRegOpenedExistingKey even when parents were made, and an empty path opens the root as
    // existing.
    created = child == 0;
    if (created) {
      Statement insert(db, "INSERT INTO keys(parent, name) VALUES(?, ?)");
      insert.Bind(1, id).Bind(2, name);
      if (insert.Step() != SQLITE_DONE) return kRegFailed;
      // The new row's id becomes the parent for the next name.
      child = sqlite3_last_insert_rowid(db);
    }
    id = child;
  }
  if (!transaction.Commit()) return kRegFailed;
  *key = id;
  if (disposition != nullptr) *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
  return kRegOk;
}

int RegOpenKey(const char* path, RegKey* key) {
  if (path == nullptr || key == nullptr) return kRegInvalid;
  Transaction transaction(Transaction::kRead);
  if (!transaction.ok()) return kRegFailed;
  // Unlike RegCreateKey, a missing key is reported, not made.
  int64_t id = FindKey(transaction.db(), SplitPath(path));
  if (id < 0) return kRegFailed;
  if (id == 0) return kRegNotFound;
  *key = id;
  return kRegOk;
}

// Handles are plain row ids that hold nothing, so there is nothing to release.
void RegCloseKey(RegKey) {}

int RegSetValue(RegKey key, const char* name, uint32_t type, const void* data, uint32_t size) {
  // A null buffer is allowed only for an empty value.
  if (data == nullptr && size != 0) return kRegInvalid;
  Transaction transaction(Transaction::kWrite);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  // A handle whose key was deleted gives kRegInvalid; a database error gives kRegFailed.
  if (int checked = CheckKey(db, key); checked != kRegOk) return checked;
  // An update keeps the spelling the value was first stored with.
  Statement upsert(db,
                   "INSERT INTO key_values(key, name, type, data) VALUES(?, ?, ?, ?) "
                   "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  upsert.Bind(1, key).Bind(2, ValueName(name)).Bind(3, static_cast<int64_t>(type)).BindBlob(4, data, size);
  if (upsert.Step() != SQLITE_DONE || !transaction.Commit()) return kRegFailed;
  return kRegOk;
}

int RegQueryValue(RegKey key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  // With data null only the type and length are reported; a buffer without a size is refused.
  if (data != nullptr && size == nullptr) return kRegInvalid;
  Transaction transaction(Transaction::kRead);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  if (int checked = CheckKey(db, key); checked != kRegOk) return checked;
  Statement query(db, "SELECT type, data FROM key_values WHERE key = ? AND name = ?");
  query.Bind(1, key).Bind(2, ValueName(name));
  int step = query.Step();
  if (step == SQLITE_DONE) return kRegNotFound;
  if (step != SQLITE_ROW) return kRegFailed;
  const void* stored = query.Blob(1);
  const size_t length = query.Bytes(1);
  if (type != nullptr) *type = static_cast<uint32_t>(query.Int(0));
  if (data == nullptr) {
    if (size != nullptr) *size = static_cast<uint32_t>(length);
    return kRegOk;
  }
  // On entry *size is the buffer's capacity; on return it is the stored length, so a caller seeing
  // kRegMoreData learns how much to allocate. A 12-byte value with capacity 8 sets *size to 12 and
  // copies nothing.
  const uint32_t capacity = *size;
  *size = static_cast<uint32_t>(length);
  if (length > capacity) return kRegMoreData;
  // Skipped for an empty value, whose blob pointer SQLite may give as null.
  if (length != 0) std::memcpy(data, stored, length);
  return kRegOk;
}

int RegDeleteValue(RegKey key, const char* name) {
  Transaction transaction(Transaction::kWrite);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  if (int checked = CheckKey(db, key); checked != kRegOk) return checked;
  Statement remove(db, "DELETE FROM key_values WHERE key = ? AND name = ?");
  remove.Bind(1, key).Bind(2, ValueName(name));
  if (remove.Step() != SQLITE_DONE) return kRegFailed;
  // Nothing deleted means the value did not exist; this return skips Commit.
  if (sqlite3_changes(db) == 0) return kRegNotFound;
  return transaction.Commit() ? kRegOk : kRegFailed;
}

int RegEnumKey(RegKey key, uint32_t index, char* name, uint32_t* size) {
  if (name == nullptr || size == nullptr) return kRegInvalid;
  Transaction transaction(Transaction::kRead);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  if (int checked = CheckKey(db, key); checked != kRegOk) return checked;
  // Subkeys are listed in name order and the index-th is fetched with OFFSET, so an index names
  // the same subkey only while none is added or removed.
  Statement query(db, "SELECT name FROM keys WHERE parent = ? ORDER BY name LIMIT 1 OFFSET ?");
  query.Bind(1, key).Bind(2, static_cast<int64_t>(index));
  int step = query.Step();
  if (step == SQLITE_DONE) return kRegNoMoreItems;
  if (step != SQLITE_ROW) return kRegFailed;
  const std::string found = query.Text(0);
  const uint32_t capacity = *size;
  *size = static_cast<uint32_t>(found.size());
  if (found.size() + 1 > capacity) return kRegMoreData;
  std::memcpy(name, found.c_str(), found.size() + 1);
  return kRegOk;
}

int RegEnumValue(RegKey key, uint32_t index, char* name, uint32_t* size) {
  if (name == nullptr || size == nullptr) return kRegInvalid;
  Transaction transaction(Transaction::kRead);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  if (int checked = CheckKey(db, key); checked != kRegOk) return checked;
  // Values are enumerated like subkeys, in name order and by OFFSET, with the same size rule.
  Statement query(db, "SELECT name FROM key_values WHERE key = ? ORDER BY name LIMIT 1 OFFSET ?");
  query.Bind(1, key).Bind(2, static_cast<int64_t>(index));
  int step = query.Step();
  if (step == SQLITE_DONE) return kRegNoMoreItems;
  if (step != SQLITE_ROW) return kRegFailed;
  const std::string found = query.Text(0);
  const uint32_t capacity = *size;
  *size = static_cast<uint32_t>(found.size());
  if (found.size() + 1 > capacity) return kRegMoreData;
  std::memcpy(name, found.c_str(), found.size() + 1);
  return kRegOk;
}

int RegQueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* values) {
  Transaction transaction(Transaction::kRead);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  if (int checked = CheckKey(db, key); checked != kRegOk) return checked;
  // One statement counts both subkeys and values; ?1 binds the same key into both subqueries.
  Statement query(db,
                  "SELECT (SELECT count(*) FROM keys WHERE parent = ?1),"
                  "       (SELECT count(*) FROM key_values WHERE key = ?1)");
  query.Bind(1, key);
  if (query.Step() != SQLITE_ROW) return kRegFailed;
  if (subkeys != nullptr) *subkeys = static_cast<uint32_t>(query.Int(0));
  if (values != nullptr) *values = static_cast<uint32_t>(query.Int(1));
  return kRegOk;
}

int RegDeleteKey(const char* path) {
  if (path == nullptr) return kRegInvalid;
  Transaction transaction(Transaction::kWrite);
  if (!transaction.ok()) return kRegFailed;
  sqlite3* db = transaction.db();
  const int64_t id = FindKey(db, SplitPath(path));
  if (id < 0) return kRegFailed;
  if (id == 0) return kRegNotFound;
  // The root cannot be deleted; an empty path or one of only separators names it.
  if (id == kRootKey) return kRegAccessDenied;
  Statement children(db, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  children.Bind(1, id);
  int step = children.Step();
  // Only a key without subkeys may be deleted, so children must be deleted first.
  if (step == SQLITE_ROW) return kRegAccessDenied;
  if (step != SQLITE_DONE) return kRegFailed;
  // The key's values are removed along with it, so no value row keeps a deleted key's id.
  Statement remove_values(db, "DELETE FROM key_values WHERE key = ?");
  remove_values.Bind(1, id);
  Statement remove_key(db, "DELETE FROM keys WHERE id = ?");
  remove_key.Bind(1, id);
  // When deleting the values fails, || skips deleting the key and Commit is never reached.
  if (remove_values.Step() != SQLITE_DONE || remove_key.Step() != SQLITE_DONE) return kRegFailed;
  return transaction.Commit() ? kRegOk : kRegFailed;
}

}  // namespace platform
