// The settings registry: a tree of keys holding named values, kept in one SQLite
// database per user and shared safely by several processes.
//
// Key paths are relative to the user's root (HKEY_CURRENT_USER) and use "\" between
// key names. Key and value names compare case-insensitively (ASCII). Every call is its
// own transaction; nothing is cached between calls.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Results, numbered like the registry the plugin was written against.
enum RegResult : int {
  kRegOk = 0,
  kRegNotFound = 2,      // key or value missing
  kRegAccessDenied = 5,  // e.g. deleting a key that still has subkeys
  kRegInvalid = 87,      // a bad handle or argument
  kRegMoreData = 234,    // the caller's buffer is too small
  kRegNoMoreItems = 259, // enumeration past the last subkey
  kRegFailed = 1,        // the database could not be used
};

enum RegType : uint32_t { kRegSz = 1, kRegBinary = 3, kRegDword = 4 };

enum RegDisposition : int { kRegCreatedNewKey = 1, kRegOpenedExistingKey = 2 };

// An open key; 0 is no key. Handles are plain numbers and need no closing beyond
// RegCloseKey, which exists so that callers keep the open/close discipline.
// A handle of a key that was deleted meanwhile gives kRegInvalid; it never reaches a
// key made later.
using RegKey = int64_t;

// The database file in use: $CORVANE_REGISTRY, else $XDG_CONFIG_HOME/corvane/registry.db,
// else ~/.config/corvane/registry.db. Read at every call, so a test may point the
// process at a fresh file by changing the environment.
std::string RegistryFile();

// Opens the key, creating every missing key along the path. disposition may be null.
int RegCreateKey(const char* path, RegKey* key, int* disposition);
// Opens an existing key; kRegNotFound when any key of the path is missing.
int RegOpenKey(const char* path, RegKey* key);
void RegCloseKey(RegKey key);

// Stores a value (replacing one of any type). For kRegSz the caller passes the text
// with its terminating NUL and counts it in size.
int RegSetValue(RegKey key, const char* name, uint32_t type, const void* data, uint32_t size);
// Reads a value. *size is the capacity of data on entry and the stored length on
// return. A value longer than the capacity gives kRegMoreData and leaves data as it
// was. data may be null to ask for the length. type may be null.
int RegQueryValue(RegKey key, const char* name, uint32_t* type, void* data, uint32_t* size);
int RegDeleteValue(RegKey key, const char* name);

// The index-th subkey in case-insensitive name order. *size is the capacity of name in
// bytes (NUL included) on entry and the name's length without NUL on return; a name
// that does not fit gives kRegMoreData.
int RegEnumKey(RegKey key, uint32_t index, char* name, uint32_t* size);
// The index-th value name in case-insensitive order, with the same size rules as
// RegEnumKey; kRegNoMoreItems past the last value.
int RegEnumValue(RegKey key, uint32_t index, char* name, uint32_t* size);
// Counts of subkeys and values; either pointer may be null.
int RegQueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* values);

// Deletes one key with its values. A key with subkeys is refused (kRegAccessDenied);
// a missing key gives kRegNotFound.
int RegDeleteKey(const char* path);

}  // namespace platform
