// The host core: loads a plugin, hands it the startup record and serves every
// service of the record through a front end, the language file, the character
// tables, the plugin panel and the editor text.
//
// One host is active per process: the services of the startup record are plain
// functions and reach the host that built the record last.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/plugin_api.h"
#include "host/core/editor_buffer.h"
#include "host/core/front_end.h"
#include "host/core/language.h"
#include "host/core/plugin_library.h"
#include "host/core/plugin_panel.h"

namespace host {

// The registry key of the host, below the user's root; plugins keep their settings below it.
inline constexpr const char* kHostRootKey = "Software\\Corvane\\Plugins";

struct HostOptions {
  // What the plugin receives as ModuleName: the absolute path of the library in a
  // folder the user can write, since the plugin keeps files beside it.
  std::string module_name;
  std::string root_key = kHostRootKey;
  // The StructSize the record claims; a smaller one plays a host too old for the plugin.
  int struct_size = static_cast<int>(sizeof(PluginStartupInfo));
};

class Host {
 public:
  Host(FrontEnd& ui, HostOptions options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loads a library with dlopen, and the language file beside it.
  bool LoadPlugin(const std::string& library_path, std::string* error);
  // A plugin linked into this program.
  void UsePlugin(const PluginEntryPoints& entries) { entries_ = entries; }
  bool LoadLanguage(const std::string& path, std::string* error) { return language_.Load(path, error); }

  // Builds the startup record and calls SetStartupInfo.
  void Start();
  // The editor menu of the plugin, as F11 in the editor offers it (OpenPlugin from the editor).
  void OpenFromEditor();
  // Configure of the plugin's configuration entry.
  int Configure(int item = 0);
  PluginInfo GetPluginInfo();

  const PluginEntryPoints& plugin() const { return entries_; }
  const PluginStartupInfo& startup_info() const { return startup_; }
  const HostOptions& options() const { return options_; }
  FrontEnd& ui() { return ui_; }
  Language& language() { return language_; }
  EditorBuffer& editor() { return editor_; }
  PluginPanel& panel() { return panel_; }

  // Fatal errors the plugin reported while an entry point ran, shown now.
  void ShowPendingFatalErrors();

 private:
  static Host* current_;
  static int Menu(int, int, int, int, uint32_t, const char*, const char*, const char*, const int*, int*,
                  const FarMenuItem*, int);
  static int Dialog(int, int, int, int, int, const char*, FarDialogItem*, int);
  static int Message(int, uint32_t, const char*, const char* const*, int, int);
  static const char* GetMsg(int, int);
  static int Control(HANDLE, int, void*);
  static HANDLE SaveScreen(int, int, int, int);
  static void RestoreScreen(HANDLE);
  static int Viewer(const char*, const char*, int, int, int, int, uint32_t);
  static int Editor(const char*, const char*, int, int, int, int, uint32_t, int, int);
  static int CharTable(int, char*, int);
  static int EditorControl(int, void*);
  static void ShowFatalError(const char*, const char*);

  FrontEnd& ui_;
  HostOptions options_;
  std::unique_ptr<PluginLibrary> library_;
  PluginEntryPoints entries_;
  PluginStartupInfo startup_{};
  Language language_;
  EditorBuffer editor_;
  PluginPanel panel_{*this};
  std::vector<std::pair<std::string, std::string>> pending_fatal_errors_;
};

}  // namespace host
