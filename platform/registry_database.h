// The registry's SQLite connection and the small helpers its calls are written with.
// Internal to the platform layer.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace platform::registry {

// The id of the root key (HKEY_CURRENT_USER itself).
inline constexpr int64_t kRootKey = 1;

// One call's exclusive use of the database: holds the process-wide mutex, opens the
// connection when needed (again when RegistryFile() has changed) and runs a single
// transaction. Writers take the write lock at once (BEGIN IMMEDIATE), so two processes
// never both wait for each other in the middle of a transaction; the busy time-out
// covers the wait for another process.
class Transaction {
 public:
  enum Kind { kRead, kWrite };
  explicit Transaction(Kind kind);
  ~Transaction();  // rolls back unless Commit succeeded
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool ok() const { return begun_; }
  sqlite3* db() const;
  bool Commit();

 private:
  std::unique_lock<std::mutex> guard_;
  bool begun_ = false;
  bool done_ = false;
};

// A prepared statement with bind-by-position helpers; finalised on destruction.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, const std::string& text);
  Statement& BindBlob(int index, const void* data, size_t size);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  int64_t Int(int column);
  std::string Text(int column);
  const void* Blob(int column);
  size_t Bytes(int column);

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace platform::registry
