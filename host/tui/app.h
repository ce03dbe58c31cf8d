// The two-panel file manager: the local file system on one side, the plugin's panel
// on the other, the keys of a FAR user, and every command that reaches the plugin
// (disks menu, plugins menu, configuration, copying to and from its panel).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/tui/key.h"
#include "host/tui/local_panel.h"
#include "host/tui/panel_sort.h"
#include "host/tui/quick_view.h"
#include "host/tui/panel_view.h"
#include "platform/temp_file.h"

namespace host {

class Host;
class TuiFrontEnd;

// The temporary folders that hold a plugin's file while it is viewed.
inline constexpr const char* kViewFolderPrefix = "corvane-view-";

struct AppOptions {
  std::string left_folder, right_folder;
  bool open_plugin = true;  // the plugin's panel on the right at start
};

class App {
 public:
  App(Host& host, TuiFrontEnd& ui, AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Runs until the user quits.
  void Run();

 private:
  struct Side {
    LocalPanel local;
    std::vector<int> order;  // plugin items in display order
    // What the order was made from: it is made again only when one of them changes.
    bool order_made = false;
    uint64_t order_listing = 0;
    PanelSort order_sort;
    uint64_t order_version = 0;  // counts the orders made
    // The local view's rows, made of the entries as they were at this layout version.
    bool local_rows_made = false;
    uint64_t local_rows_layout = 0;
    int top = 0;
    PanelSort sort;
    bool sort_kept = false;  // the user chose the order (now or in an earlier run)
  };

  void Draw();
  // The panels and the key bar on the canvas, from what the host holds.
  void DrawPanels();
  bool HandleKey(const Key& key);  // false once the user has quit

  // Drawing.
  void DrawSide(int side, int x, int width, int height);
  void FillLocalView(int side, PanelView* view);
  // What an empty plugin panel shows below its "..": the keys it offers.
  std::vector<std::u32string> EmptyPanelHint() const;
  void DrawKeyBar();

  // Keys.
  bool HandleGlobalKey(const Key& key, bool* quit);
  void HandleLocalKey(const Key& key);
  void HandlePluginKey(const Key& key);
  bool HandleCursorKey(const Key& key);  // true when the key moved the cursor
  void MoveCursor(int delta, bool select);

  // Local panel.
  void ChangeFolder(int side, const std::string& folder, const std::string& cursor_name = "");
  void EnterLocal();
  void LocalParent();
  void CopyOrPut(bool move);
  void CopyLocal(bool move);
  void DeleteLocal();
  void MakeFolder();
  void ViewOrEditLocal(bool edit);
  void SelectByMask(bool select);
  void ReloadLocal(int side);

  // Plugin panel.
  bool OpenPluginOn(int side, int open_from, intptr_t item);
  void ClosePluginPanel();
  void AfterPluginCall();
  void EnterPlugin();
  void PluginParent();
  void DeleteFromPlugin();
  void CopyFromPlugin(bool move);
  void PutToPlugin(bool move);
  void ViewPluginFile();
  void RebuildOrder();
  std::vector<int>& order() { return sides_[plugin_side_].order; }

  // Order.
  void LoadSorts();
  PanelSort SortOf(int side) const;
  void SetSort(const PanelSort& sort);
  bool HandleSortKey(const Key& key);
  void SortMenu();

  // Quick view.
  static constexpr int kQuickViewRestMs = 150;
  std::string QuickViewKey();
  bool QuickViewBehind();
  void UpdateQuickView();
  // Downloads the plugin's current item into a new temporary folder, which goes with
  // *folder: the file, or "".
  std::string FetchPluginItem(std::unique_ptr<platform::TempFolder>* folder, bool quiet);

  // Quick search.
  std::vector<std::u32string> ActiveNames(int* current);
  bool SearchFor(const std::u32string& text);
  bool HandleQuickSearch(const Key& key);  // true when the search took the key
  void DrawQuickSearch();

  // Menus.
  void DisksMenu(int side);
  void PluginsMenu();
  void ConfigurationMenu();
  void Help();

  Host& host_;
  TuiFrontEnd& ui_;
  Side sides_[2];
  int active_ = 0;
  int plugin_side_ = -1;
  int key_bar_group_ = 0;
  // While Shift+arrows select: 1 selecting, 0 unselecting (the first entry decided), -1 none.
  int shift_selection_ = -1;
  PanelView views_[2];
  // The plugin panel's rows, kept between draws while its order stands.
  PanelView plugin_view_;
  int plugin_rows_side_ = -1;
  uint64_t plugin_rows_version_ = 0;
  bool quick_view_on_ = false;
  QuickView quick_view_;
  bool searching_ = false;
  std::u32string search_;
};

}  // namespace host
