// A headless host running the plugin, with a fresh registry and a fresh plugin folder
// of its own, for tests that drive the plugin through its entry points.
#pragma once

#include <string>

#include "host/core/host.h"
#include "host/headless/headless_front_end.h"
#include "tests/support/linked_plugin.h"

namespace corvane_test {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);


// The source language file, which the host converts to the console code page.
std::string SourceLanguageFile();
// corvane.so as the build made it.
std::string BuiltPluginLibrary();

struct HarnessOptions {
  bool start = true;       // call SetStartupInfo in the constructor
  bool use_dlopen = false; // load corvane.so instead of the linked plugin
  int struct_size = static_cast<int>(sizeof(PluginStartupInfo));
};

// Points the registry at <dir>/registry.db and the plugin at <dir>/plugins/corvane.so.
class PluginHarness {
 public:
  explicit PluginHarness(HarnessOptions options = {});
  ~PluginHarness();

  void Start() { host.Start(); }
  // Texts of the language file in the console code page.
  std::string Msg(int number) { return host.language().Get(number); }
  // The file beside the plugin library with the given extension ("pop", "adr", ...).
  std::string BesideModule(const std::string& extension) const;
  std::string module_folder() const { return dir.path() + "/plugins"; }

  TempDir dir;
  host::HeadlessFrontEnd ui;
  host::Host host;
};

}  // namespace corvane_test
