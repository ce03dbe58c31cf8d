// A plugin's fourteen entry points, found in a shared library with dlopen or taken
// from a plugin linked into the program.
#pragma once

#include <memory>
#include <string>

#include "api/plugin_api.h"

namespace host {

struct PluginEntryPoints {
  PFN_SetStartupInfo SetStartupInfo = nullptr;
  PFN_GetPluginInfo GetPluginInfo = nullptr;
  PFN_OpenPlugin OpenPlugin = nullptr;
  PFN_ClosePlugin ClosePlugin = nullptr;
  PFN_GetFindData GetFindData = nullptr;
  PFN_FreeFindData FreeFindData = nullptr;
  PFN_GetOpenPluginInfo GetOpenPluginInfo = nullptr;
  PFN_SetDirectory SetDirectory = nullptr;
  PFN_DeleteFiles DeleteFiles = nullptr;
  PFN_ProcessKey ProcessKey = nullptr;
  PFN_GetFiles GetFiles = nullptr;
  PFN_PutFiles PutFiles = nullptr;
  PFN_ProcessEvent ProcessEvent = nullptr;
  PFN_Configure Configure = nullptr;
};

// A loaded library; unloading happens when the object goes.
class PluginLibrary {
 public:
  // Loads the library and resolves every entry point. A library that cannot be loaded
  // or lacks an entry point gives null and a message naming the cause.
  static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string* error);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const PluginEntryPoints& entries() const { return entries_; }
  const std::string& path() const { return path_; }

 private:
  PluginLibrary() = default;
  void* handle_ = nullptr;
  std::string path_;
  PluginEntryPoints entries_;
};

}  // namespace host
