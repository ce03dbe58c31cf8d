// What a front end shows for the host: menus, dialogs, message boxes, the viewer and
// the editor, and the screen that boxes are drawn over. The terminal front end draws
// them; the headless one answers from a queue filled by a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/plugin_api.h"

namespace host {

struct MenuRequest {
  int x = -1, y = -1, max_height = 0;
  uint32_t flags = 0;
  std::string title, bottom, help;
  std::vector<int> break_keys;  // key codes that close the menu with their index
  std::vector<FarMenuItem> items;
};

struct MenuAnswer {
  int item = -1;         // chosen item, -1 for Esc
  int break_index = -1;  // index into break_keys of the key that closed it, or -1
};

struct DialogRequest {
  int x1 = -1, y1 = -1, x2 = 0, y2 = 0;  // -1,-1,width,height: centred
  std::string help;
  FarDialogItem* items = nullptr;  // edited in place: texts and check states
  int count = 0;
};

struct MessageRequest {
  uint32_t flags = 0;
  std::string help;
  std::vector<std::string> texts;  // title, lines, then the buttons
  int buttons = 0;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual MenuAnswer Menu(const MenuRequest& request) = 0;
  // The index of the item that closed the dialog, or -1 for Esc.
  virtual int Dialog(const DialogRequest& request) = 0;
  // The index of the chosen button, -1 for Esc; with no buttons the box is drawn and
  // the call returns at once.
  virtual int Message(const MessageRequest& request) = 0;
  virtual HANDLE SaveScreen() = 0;
  virtual void RestoreScreen(HANDLE screen) = 0;
  // Both return when the user closes the file.
  virtual int Viewer(const std::string& path, const std::string& title) = 0;
  virtual int Editor(const std::string& path, const std::string& title, int line, int column) = 0;
  // A fatal error of a plugin, shown as a modal box.
  virtual void FatalError(const std::string& title, const std::string& text) = 0;
  // An entry point of the plugin starts or has returned. `panel` is the handle of the
  // plugin panel the call is about, or INVALID_HANDLE_VALUE when it concerns no open
  // panel (OpenPlugin, ClosePlugin, Configure, the editor menu). Calls may nest.
  virtual void PluginCallStarted(HANDLE panel) { (void)panel; }
  virtual void PluginCallEnded() {}
};

}  // namespace host
