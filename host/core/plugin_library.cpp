/*
 * Opens a plugin library with dlopen and looks up its fourteen entry points by name. A library
 * that fails to open, or lacks any entry point, yields null and an error text, and the library is
 * closed again.
 */
#include "host/core/plugin_library.h"

#include <dlfcn.h>

namespace host {

namespace {

template <typename Fn>
bool Resolve(void* handle, const char* name, Fn* out, std::string* missing) {
  *out = reinterpret_cast<Fn>(dlsym(handle, name));
  // Only the first missing name is kept, so the error message names the first gap in the order the
  // lookups run.
  if (*out == nullptr && missing->empty()) *missing = name;
  return *out != nullptr;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
  // RTLD_NOW makes unresolved symbols of the library fail here rather than at a later call;
  // RTLD_LOCAL keeps its symbols from binding later libraries.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    *error = "Cannot load the plugin " + path + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> library(new PluginLibrary);
  library->handle_ = handle;
  library->path_ = path;
  PluginEntryPoints& e = library->entries_;
  // Every lookup runs even after a miss; the check comes once all fourteen are done.
  std::string missing;
  Resolve(handle, "SetStartupInfo", &e.SetStartupInfo, &missing);
  Resolve(handle, "GetPluginInfo", &e.GetPluginInfo, &missing);
  Resolve(handle, "OpenPlugin", &e.OpenPlugin, &missing);
  Resolve(handle, "ClosePlugin", &e.ClosePlugin, &missing);
  Resolve(handle, "GetFindData", &e.GetFindData, &missing);
  Resolve(handle, "FreeFindData", &e.FreeFindData, &missing);
  Resolve(handle, "GetOpenPluginInfo", &e.GetOpenPluginInfo, &missing);
  Resolve(handle, "SetDirectory", &e.SetDirectory, &missing);
  Resolve(handle, "DeleteFiles", &e.DeleteFiles, &missing);
  Resolve(handle, "ProcessKey", &e.ProcessKey, &missing);
  Resolve(handle, "GetFiles", &e.GetFiles, &missing);
  Resolve(handle, "PutFiles", &e.PutFiles, &missing);
  Resolve(handle, "ProcessEvent", &e.ProcessEvent, &missing);
  Resolve(handle, "Configure", &e.Configure, &missing);
  if (!missing.empty()) {
    *error = "The plugin " + path + " lacks the entry point " + missing + " and cannot be used.";
    return nullptr;  // the destructor unloads it
  }
  return library;
}

PluginLibrary::~PluginLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace host
