// The plugin's entry points linked into this program, as a host would find them in
// the library: for tests and fuzz targets that drive the plugin without loading it.
#pragma once

#include "host/core/plugin_library.h"
#include "plugin/entry_points.h"

namespace corvane_test {

inline host::PluginEntryPoints LinkedPlugin() {
  host::PluginEntryPoints e;
  e.SetStartupInfo = &SetStartupInfo;
  e.GetPluginInfo = &GetPluginInfo;
  e.OpenPlugin = &OpenPlugin;
  e.ClosePlugin = &ClosePlugin;
  e.GetFindData = &GetFindData;
  e.FreeFindData = &FreeFindData;
  e.GetOpenPluginInfo = &GetOpenPluginInfo;
  e.SetDirectory = &SetDirectory;
  e.DeleteFiles = &DeleteFiles;
  e.ProcessKey = &ProcessKey;
  e.GetFiles = &GetFiles;
  e.PutFiles = &PutFiles;
  e.ProcessEvent = &ProcessEvent;
  e.Configure = &Configure;
  return e;
}

}  // namespace corvane_test
