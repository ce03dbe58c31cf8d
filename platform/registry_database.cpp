#include "platform/registry_database.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/registry.h"

namespace platform {

namespace {

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  // Without HOME the password database knows it.
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_dir;
  return {};
}

}  // namespace

std::string RegistryFile() {
  const char* file = getenv("CORVANE_REGISTRY");
  if (file != nullptr && *file != '\0') return file;
  const char* config = getenv("XDG_CONFIG_HOME");
  // Relative values are to be ignored, as the base directory rules say.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/corvane/registry.db";
  return HomeFolder() + "/.config/corvane/registry.db";
}

namespace registry {
namespace {

// Keys and values; NOCASE folds exactly the ASCII letters, which is how names compare.
// AUTOINCREMENT keeps the id of a deleted key from being given to a new one, so a
// stale handle never reaches another key.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));"
    "CREATE TABLE IF NOT EXISTS key_values("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, name)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, 0, '');";

// Another process may hold the database for a while; waiting longer than this means
// something is wrong with it.
constexpr int kBusyTimeoutMs = 10000;

struct Connection {
  sqlite3* db = nullptr;
  std::string path;
  pid_t process = 0;
  // Closed when the program ends or the library holding it is unloaded, so that a
  // host that unloads a plugin does not keep its database open.
  ~Connection() {
    if (db != nullptr && process == getpid()) sqlite3_close(db);
  }
};

std::mutex& ConnectionMutex() {
  static std::mutex mutex;
  return mutex;
}

Connection& TheConnection() {
  static Connection connection;
  return connection;
}

bool MakeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// SQLite would create the file with the umask's mode; settings may hold passwords, so
// it is created here, readable by its owner only, and a file that was made readable by
// others (by hand, or by an older program) is closed to them again. SQLite gives its
// journal the same mode.
bool CreateFileIfMissing(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat info {};
  // Another user's file cannot be changed; it is then used as it is.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) != 0600) (void)fchmod(fd, 0600);
  close(fd);
  return true;
}

bool HasSchema(sqlite3* db) {
  Statement query(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('keys', 'key_values')");
  return query.ok() && query.Step() == SQLITE_ROW && query.Int(0) == 2;
}

bool CreateSchema(sqlite3* db) {
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

sqlite3* Open(const std::string& path) {
  if (!MakeParentFolders(path) || !CreateFileIfMissing(path)) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (!HasSchema(db) && !CreateSchema(db)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// The connection for the current RegistryFile(); null when it cannot be opened.
sqlite3* CurrentDatabase() {
  Connection& connection = TheConnection();
  const std::string path = RegistryFile();
  if (connection.db != nullptr && connection.path == path && connection.process == getpid()) {
    return connection.db;
  }
  // A connection inherited through fork belongs to the parent: it is left alone, not
  // closed, as SQLite requires.
  if (connection.db != nullptr && connection.process == getpid()) sqlite3_close(connection.db);
  connection.db = Open(path);
  connection.path = path;
  connection.process = getpid();
  return connection.db;
}

}  // namespace

Transaction::Transaction(Kind kind) : guard_(ConnectionMutex()) {
  sqlite3* database = CurrentDatabase();
  if (database == nullptr) return;
  const char* begin = kind == kWrite ? "BEGIN IMMEDIATE" : "BEGIN";
  begun_ = sqlite3_exec(database, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::~Transaction() {
  if (begun_ && !done_) sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

sqlite3* Transaction::db() const { return TheConnection().db; }

bool Transaction::Commit() {
  if (!begun_ || done_) return false;
  done_ = sqlite3_exec(db(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  return done_;
}

Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, const std::string& text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindBlob(int index, const void* data, size_t size) {
  // A null pointer would bind NULL; an empty value is an empty blob.
  if (size == 0) sqlite3_bind_zeroblob(statement_, index, 0);
  else sqlite3_bind_blob64(statement_, index, data, size, SQLITE_TRANSIENT);
  return *this;
}

int Statement::Step() { return statement_ == nullptr ? SQLITE_MISUSE : sqlite3_step(statement_); }

int64_t Statement::Int(int column) { return sqlite3_column_int64(statement_, column); }

std::string Statement::Text(int column) {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

const void* Statement::Blob(int column) { return sqlite3_column_blob(statement_, column); }

size_t Statement::Bytes(int column) { return static_cast<size_t>(sqlite3_column_bytes(statement_, column)); }

}  // namespace registry
}  // namespace platform
