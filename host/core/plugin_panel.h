// The plugin panel as the host keeps it: the items of the last listing with their
// selection, the current item, the view mode and the panel description, and the
// wrappers through which the host calls the plugin's panel entry points.
//
// Control requests that change the panel (update, close) are carried out after the
// running entry point returns, never inside it.
//
// The description (GetOpenPluginInfo) is asked for again only after a call that can
// change it: opening, a listing, SetDirectory, GetFiles, PutFiles, DeleteFiles, a
// ProcessKey the plugin handled, the plugin's own Control requests, configuration.
// Drawing reads the copy. The versions tell a view what it may keep between draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/plugin_api.h"

namespace host {

class Host;

struct PanelModeInfo {
  std::string column_types, column_widths;
  std::vector<std::string> column_titles;
  bool full_screen = false, detailed_status = false;
};

// A copy of what GetOpenPluginInfo gave, valid after the plugin's storage changes.
struct PanelDescription {
  uint32_t flags = 0;
  std::string cur_dir, format, title;
  std::vector<PanelModeInfo> modes;
  int start_mode = 0, start_sort_mode = 0, start_sort_order = 0;
  // [group][key]: group 0 plain, 1 Ctrl, 2 Alt, 3 Shift, 4 Ctrl+Shift, 5 Alt+Shift, 6 Ctrl+Alt.
  // nullopt keeps the host's label; an empty text hides it.
  std::array<std::array<std::optional<std::string>, 12>, 7> key_bar;
};

struct ControlCall {
  int command = 0;
  int number = 0;    // FCTL_SETVIEWMODE's mode
  std::string text;  // FCTL_CLOSEPLUGIN's folder
};

class PluginPanel {
 public:
  explicit PluginPanel(Host& host) : host_(host) {}
  ~PluginPanel();
  PluginPanel(const PluginPanel&) = delete;
  PluginPanel& operator=(const PluginPanel&) = delete;

  // OpenPlugin; false when the plugin gave no panel. Reads the description and listing.
  bool Open(int open_from = OPEN_PLUGINSMENU, intptr_t item = 0);
  void Close();
  bool is_open() const { return handle_ != nullptr; }
  HANDLE handle() const { return handle_; }

  // Entry points; each carries out the deferred Control requests afterwards.
  bool Read(int op_mode = 0);  // GetFindData and FreeFindData; keeps the selection by name
  int SetDirectory(const std::string& dir, int op_mode = 0);  // reads the panel again on TRUE
  int DeleteFiles(int op_mode = 0);  // the selected items, or the current one
  // GetFiles with the selected items (or the current one, and only it when
  // current_only, as viewing a file asks); dest is the destination given, and receives
  // what the plugin wrote back into its buffer.
  int GetFiles(bool move, std::string* dest, int op_mode = 0, bool current_only = false);
  // PutFiles with the given items; their Flags show what the plugin left selected.
  int PutFiles(std::vector<PluginPanelItem>& items, bool move = false, int op_mode = 0);
  int ProcessKey(int key, unsigned control_state);
  int ProcessEvent(int event, void* param);
  // Asks GetOpenPluginInfo again (after a call the panel does not see, such as
  // Configure).
  void RefreshDescription();
  // Puts a listing into the panel from the host side, without the plugin: the way a
  // host or a test feeds items that GetFindData did not give. The items are copied
  // deeply, as a listing is, with ".." first when the description asks for it; their
  // Flags (the selection) are kept, and the current item becomes the first.
  void SetItems(const std::vector<PluginPanelItem>& items);

  // State.
  int item_count() const { return static_cast<int>(items_.size()); }
  const PluginPanelItem& item(int index) const { return items_[index].item; }
  std::string column(int index, int column) const;
  int Find(const std::string& name) const;  // -1 when absent
  int current() const { return current_; }
  void SetCurrent(int index) { current_ = index; }
  bool SetCurrent(const std::string& name);
  void Select(int index, bool selected);
  bool Select(const std::string& name, bool selected = true);
  void ClearSelection();
  bool selected(int index) const { return (items_[index].item.Flags & PPIF_SELECTED) != 0; }
  std::vector<std::string> SelectedNames() const;
  int view_mode() const { return view_mode_; }
  const PanelDescription& description() const { return description_; }
  const std::vector<ControlCall>& control_log() const { return control_log_; }
  void ClearControlLog() { control_log_.clear(); }
  int last_find_data_result() const { return last_find_data_result_; }
  // Change with every new set of items (a listing) and every description read; the
  // selection and the current item change neither.
  uint64_t listing_version() const { return listing_version_; }
  uint64_t description_version() const { return description_version_; }

  // The Control service for this panel.
  int Control(int command, void* param);

 private:
  struct OwnedItem {
    PluginPanelItem item{};
    std::vector<std::string> columns;
    std::vector<char*> column_pointers;
    void Bind();  // points item.CustomColumnData at columns
  };
  static OwnedItem Copy(const PluginPanelItem& source);
  static OwnedItem Dots();
  std::vector<PluginPanelItem> Chosen(bool current_only = false) const;  // selected items, or the current one
  // Carries out the deferred requests; reads the description again when the call may
  // have changed it.
  void AfterCall(bool may_change_description = true);

  Host& host_;
  HANDLE handle_ = nullptr;
  std::vector<OwnedItem> items_;
  std::vector<PluginPanelItem> info_items_, info_selected_;  // what FCTL_GETPANELINFO hands out
  int current_ = 0;
  int view_mode_ = 0;
  PanelDescription description_;
  std::vector<ControlCall> control_log_;
  bool pending_update_ = false, pending_keep_selection_ = false, pending_close_ = false;
  int depth_ = 0;  // entry points running; deferred requests wait for 0
  bool pending_description_ = false;  // a Control request asked for a new look
  int last_find_data_result_ = 0;
  uint64_t listing_version_ = 0, description_version_ = 0;
};

}  // namespace host
