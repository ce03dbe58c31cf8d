// The terminal front end: every service a plugin asks for (menus, dialogs, message
// boxes, saved screens, the viewer and the editor, help) drawn on the terminal, and
// the break key handed to the plugin while one of its entry points runs.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/core/front_end.h"
#include "host/tui/canvas.h"
#include "host/tui/help_file.h"
#include "host/tui/history.h"

namespace host {

class Host;
class Screen;

class TuiFrontEnd : public FrontEnd {
 public:
  TuiFrontEnd(Screen& screen, History history = History());

  // The host whose plugin gets the break event and the editor menu.
  void SetHost(Host* host) { host_ = host; }
  // Topics asked for by the plugin come from its help file; the host's own topics
  // (names starting with ":") from the host's.
  void SetHelpFiles(const std::string& plugin_help, const std::string& host_help);

  MenuAnswer Menu(const MenuRequest& request) override;
  int Dialog(const DialogRequest& request) override;
  int Message(const MessageRequest& request) override;
  HANDLE SaveScreen() override;
  void RestoreScreen(HANDLE screen) override;
  int Viewer(const std::string& path, const std::string& title) override;
  int Editor(const std::string& path, const std::string& title, int line, int column) override;
  void FatalError(const std::string& title, const std::string& text) override;
  void PluginCallStarted(HANDLE panel) override;
  void PluginCallEnded() override;

  // For the file manager, in UTF-8.
  int Ask(const std::string& title, const std::vector<std::string>& lines, const std::vector<std::string>& buttons,
          bool warning = false);
  void ShowError(const std::string& text) { Ask("Error", {text}, {"OK"}, true); }
  // A one-line prompt; false on Esc.
  bool Prompt(const std::string& title, const std::string& label, std::string* text, const char* history = nullptr);
  void ShowHelp(const std::string& topic);
  // Menu items in UTF-8; the index chosen or -1.
  int Choose(const std::string& title, const std::vector<std::string>& items, int selected = 0,
             const std::string& help = "");
  Screen& screen() { return screen_; }

 private:
  class ModalScope;
  Screen& screen_;
  History history_;
  Host* host_ = nullptr;
  HelpFile plugin_help_, host_help_;
  std::string plugin_help_path_, host_help_path_;
  std::map<intptr_t, Canvas> saved_;
  intptr_t next_saved_ = 1;
  int call_depth_ = 0;
};

}  // namespace host
