/*
 * Runs the two-panel file manager. The constructor loads a local folder into each side and may
 * open the plugin on the right. Run then loops: it draws, reads a key and dispatches it, until the
 * user quits or the terminal hangs up. A key passes through quick search, then the global table,
 * then on the plugin's side the plugin's own ProcessKey, and finally the local or plugin table,
 * each a static KeyBinding array searched by FindBinding. plugin_side_ is the side showing the
 * plugin (-1 for none) and active_ the side with the cursor, and most paths branch on whether the
 * two are equal.
 */
#include "host/tui/app.h"

#include <unistd.h>

#include <algorithm>

#include "host/core/host.h"
#include "host/tui/glyphs.h"
#include "host/tui/key_table.h"
#include "host/tui/key_bar.h"
#include "host/tui/local_view.h"
#include "host/tui/plugin_view.h"
#include "host/tui/screen.h"
#include "host/tui/terminal_input.h"
#include "host/tui/tui_front_end.h"

namespace host {

namespace {

// Seven groups of twelve F-key labels, indexed by key_bar_group_. Group 0 labels the plain keys
// and group 3 the Shift keys. In DrawKeyBar the plugin's labels are merged over these.
const KeyLabels& HostLabels(int group) {
  static const KeyLabels labels[kKeyBarGroups] = {
      {"Help", "", "View", "Edit", "Copy", "RenMov", "MkFold", "Delete", "Config", "Quit", "Plugin", ""},
      {"", "", "", "", "", "", "", "", "", "", "", ""},
      {"Left", "Right", "", "", "", "", "", "", "", "", "", ""},
      {"", "", "", "", "", "", "", "", "", "", "", ""},
      {"", "", "", "", "", "", "", "", "", "", "", ""},
      {"", "", "", "", "", "", "", "", "Config", "", "", ""},
      {"", "", "", "", "", "", "", "", "", "", "", ""},
  };
  return labels[group];
}

// Falls back to HOME and then to the root when the working folder cannot be read, for instance
// when its path does not fit the 4096-byte buffer.
std::string CurrentFolder() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  const char* home = getenv("HOME");
  return home ? home : "/";
}

}  // namespace

App::App(Host& host, TuiFrontEnd& ui, AppOptions options) : host_(host), ui_(ui) {
  // Messages fetched for viewing by a run that was killed.
  platform::RemoveStaleTempFolders(kViewFolderPrefix);
  std::string here = CurrentFolder();
  std::string folders[2] = {options.left_folder.empty() ? here : options.left_folder,
                            options.right_folder.empty() ? here : options.right_folder};
  for (int side = 0; side < 2; ++side) {
    std::string error;
    // A side whose folder fails to load shows the working folder instead.
    if (!sides_[side].local.Load(folders[side], &error)) {
      sides_[side].local.Load(here, &error);
    }
  }
  LoadSorts();
  // Under a window the panels are drawn from what the host knows, without asking the
  // plugin (it may be the one that opened the window).
  ui_.screen().SetBackdrop([this](Canvas&) { DrawPanels(); });
  // The plugin's side becomes active only when the plugin actually opened.
  if (options.open_plugin && OpenPluginOn(1, OPEN_PLUGINSMENU, 0)) active_ = 1;
}

App::~App() { ui_.screen().SetBackdrop({}); }

void App::Run() {
  for (;;) {
    Draw();
    // The quick view follows the cursor once it rests, so that keys held down are
    // not slowed by reading (or downloading) every entry passed.
    bool follow = QuickViewBehind();
    // While following, the read times out after kQuickViewRestMs so that a resting cursor gets its
    // update; otherwise -1 makes it wait for a key.
    Key key = ui_.screen().ReadKey(follow ? kQuickViewRestMs : -1);
    if (ui_.screen().input() != nullptr && ui_.screen().input()->hung_up()) break;
    // A timeout (kNone) counts as the cursor resting only while the quick view is following.
    if (key.kind == Key::kNone && follow) UpdateQuickView();
    if (key.kind != Key::kPress) continue;
    if (!HandleKey(key)) break;
  }
  // Reached on quitting and on hang-up alike, so the plugin panel is closed either way.
  ClosePluginPanel();
}

void App::Draw() {
  // The plugin's description is the copy read after its last call that could change it.
  DrawPanels();
  Screen& screen = ui_.screen();
  screen.SetCursor(0, 0, false);
  DrawQuickSearch();
  screen.Show();
}

void App::DrawPanels() {
  Canvas& canvas = ui_.screen().canvas();
  int w = canvas.width(), h = canvas.height();
  canvas.Fill(0, 0, w, h, Color::kDefault);
  // The working folder follows the active file panel, as the plugin expects of
  // relative names.
  if (plugin_side_ != active_) [[maybe_unused]] int ignored = chdir(sides_[active_].local.folder().c_str());
  // The last row belongs to the key bar; the panels keep at least six rows even on a tiny
  // terminal.
  int panel_height = std::max(6, h - 1);
  const PanelModeInfo* mode = plugin_side_ >= 0 ? CurrentMode(host_.panel()) : nullptr;
  // The full-screen list gives way while the other panel is the active one.
  if (mode != nullptr && mode->full_screen && active_ == plugin_side_) {
    DrawSide(plugin_side_, 0, w, panel_height);
  } else {
    // Example: a width of 81 gives the left panel 40 columns and the right 41.
    int left = w / 2;
    for (int side = 0; side < 2; ++side) {
      int x = side == 0 ? 0 : left, width = side == 0 ? left : w - left;
      // The quick view takes the place of the inactive panel.
      if (quick_view_on_ && side != active_) DrawQuickView(canvas, x, 0, width, panel_height, quick_view_);
      else DrawSide(side, x, width, panel_height);
    }
  }
  DrawKeyBar();
}

void App::DrawSide(int side, int x, int width, int height) {
  PanelView& view = plugin_side_ == side ? plugin_view_ : views_[side];
  if (plugin_side_ == side) {
    RebuildOrder();
    // A key press in a long listing redraws over the rows already made.
    if (plugin_rows_side_ != side || plugin_rows_version_ != sides_[side].order_version) {
      FillPluginRows(host_.panel(), sides_[side].order, &view);
      plugin_rows_side_ = side;
      plugin_rows_version_ = sides_[side].order_version;
    }
    UpdatePluginView(host_.panel(), sides_[side].order, &view);
    view.top = sides_[side].top;
    view.hint = EmptyPanelHint();
  } else {
    FillLocalView(side, &view);
  }
  view.active = side == active_;
  DrawPanel(ui_.screen().canvas(), x, 0, width, height, view);
  if (plugin_side_ == side) sides_[side].top = view.top;
  else sides_[side].local.top = view.top;
}

std::vector<std::u32string> App::EmptyPanelHint() const {
  const PluginPanel& panel = host_.panel();
  for (int i = 0; i < panel.item_count(); ++i) {
    // Any item other than ".." means the panel has content, so no hint is shown.
    if (std::string_view(panel.item(i).FindData.cFileName) != "..") return {};
  }
  // Nothing to show: the panel's own keys say what can be done here (making the
  // first mailbox, say), since the Shift labels show only on asking.
  std::vector<std::u32string> hint = {U"Nothing here yet. Keys of this panel:"};
  // Group 3 of the key bar is the Shift group; only labels that are present and non-empty are
  // listed.
  const auto& shift = panel.description().key_bar[3];
  for (int k = 0; k < 12; ++k) {
    if (!shift[k].has_value() || shift[k]->empty()) continue;
    std::string key = "Shift+F" + std::to_string(k + 1);
    // Padding to 11 columns lines the labels up: "Shift+F4" gets three spaces, "Shift+F10" two.
    key.resize(11, ' ');
    hint.push_back(DecodeUtf8(key) + ConsoleGlyphs(*shift[k]));
  }
  hint.push_back(U"Ctrl+B  the key bar with Shift, Ctrl, Alt");
  hint.push_back(U"F1      help");
  return hint;
}

void App::FillLocalView(int side, PanelView* view) {
  Side& shown = sides_[side];
  // A key press in a folder of many thousand files redraws over the rows already made.
  if (!shown.local_rows_made || shown.local_rows_layout != shown.local.layout_version()) {
    FillLocalRows(shown.local, view);
    shown.local_rows_made = true;
    shown.local_rows_layout = shown.local.layout_version();
  }
  UpdateLocalView(shown.local, view);
}

void App::DrawKeyBar() {
  Canvas& canvas = ui_.screen().canvas();
  KeyLabels labels = HostLabels(key_bar_group_);
  // The plugin's labels override the host's only while the plugin's side is active.
  if (plugin_side_ == active_ && plugin_side_ >= 0) {
    labels = MergeKeyLabels(labels, host_.panel().description().key_bar[key_bar_group_]);
  }
  host::DrawKeyBar(canvas, canvas.height() - 1, key_bar_group_, labels);
}

bool App::HandleKey(const Key& key) {
  // Any key other than Shift+Up or Shift+Down ends a Shift selection run, so the next run decides
  // afresh whether to select or unselect.
  if (!key.Is(VK_UP, PKF_SHIFT) && !key.Is(VK_DOWN, PKF_SHIFT)) shift_selection_ = -1;
  if (searching_ && HandleQuickSearch(key)) return true;
  bool quit = false;
  if (HandleGlobalKey(key, &quit)) return !quit;
  if (plugin_side_ == active_) {
    // The plugin sees every other key first.
    if (key.code != 0 && key.kind == Key::kPress) {
      int handled = host_.panel().ProcessKey(key.code, key.mods);
      AfterPluginCall();
      if (handled) return true;
    }
    // The same test follows AfterPluginCall, so a key that leaves the plugin's side falls through
    // to the local keys.
    if (plugin_side_ == active_) {
      if (!HandleQuickSearch(key)) HandlePluginKey(key);
      return true;
    }
  }
  if (!HandleQuickSearch(key)) HandleLocalKey(key);
  return true;
}

bool App::HandleGlobalKey(const Key& key, bool* quit) {
  using Action = void (*)(App&, bool* quit);
  // F9 and Alt+Shift+F9 both open the configuration menu.
  static const KeyBinding<Action> kGlobalKeys[] = {
      {VK_F10, 0, 0,
       [](App& app, bool* quit) {
         // Only the first button, "Yes", quits; any other answer keeps the program running.
         if (app.ui_.Ask("Quit", {"Do you want to quit Corvane?"}, {"Yes", "No"}) == 0) *quit = true;
       }},
      {VK_TAB, 0, 0, [](App& app, bool*) { app.active_ = 1 - app.active_; }},
      {VK_F1, PKF_ALT, 0, [](App& app, bool*) { app.DisksMenu(0); }},
      {VK_F2, PKF_ALT, 0, [](App& app, bool*) { app.DisksMenu(1); }},
      {VK_F11, 0, 0, [](App& app, bool*) { app.PluginsMenu(); }},
      {VK_F9, 0, 0, [](App& app, bool*) { app.ConfigurationMenu(); }},
      {VK_F9, PKF_ALT | PKF_SHIFT, 0, [](App& app, bool*) { app.ConfigurationMenu(); }},
      {'Q', PKF_CONTROL, 0,
       [](App& app, bool*) {
         app.quick_view_on_ = !app.quick_view_on_;
         app.quick_view_ = QuickView();
       }},
      {'B', PKF_CONTROL, 0,
       [](App& app, bool*) {
         // Shift comes first: its keys are the ones a terminal shows least.
         static const int next_group[kKeyBarGroups] = {3, 2, 4, 1, 5, 6, 0};
         app.key_bar_group_ = next_group[app.key_bar_group_];
       }},
  };
  const KeyBinding<Action>* binding = FindBinding<Action>(kGlobalKeys, key);
  if (binding == nullptr) return false;
  binding->action(*this, quit);
  return true;
}

bool App::HandleCursorKey(const Key& key) {
  const KeyBinding<CursorMove>* binding = FindBinding<CursorMove>(kCursorKeys, key);
  if (binding == nullptr) return false;
  const CursorMove& move = binding->action;
  // A page is PanelListRows of the screen height less the key bar row, so the move is lines plus
  // pages times that.
  MoveCursor(move.lines + move.pages * PanelListRows(ui_.screen().height() - 1), move.select);
  return true;
}

void App::MoveCursor(int delta, bool select) {
  if (plugin_side_ == active_) {
    PluginPanel& panel = host_.panel();
    RebuildOrder();
    std::vector<int>& display = order();
    if (display.empty()) return;
    // The current item is mapped to its display position; an item missing from the order is
    // treated as position 0.
    int position = static_cast<int>(std::find(display.begin(), display.end(), panel.current()) - display.begin());
    if (position >= static_cast<int>(display.size())) position = 0;
    // Example: with 10 items, position 8 and delta +5, the target clamps to 9.
    int target = std::clamp(position + delta, 0, static_cast<int>(display.size()) - 1);
    if (select) {
      // The first entry of a run decides: a selected one makes the run unselect, an unselected one
      // makes it select.
      if (shift_selection_ < 0) shift_selection_ = panel.selected(display[position]) ? 0 : 1;
      // ".." is never selected, though the cursor still moves past it.
      if (std::string_view(panel.item(display[position]).FindData.cFileName) != "..") {
        panel.Select(display[position], shift_selection_ == 1);
      }
    }
    panel.SetCurrent(display[target]);
    return;
  }
  LocalPanel& panel = sides_[active_].local;
  int position = panel.current();
  // max(0, count - 1) keeps the range valid in an empty folder, where the target becomes 0.
  int target = std::clamp(position + delta, 0, std::max(0, panel.count() - 1));
  if (select && panel.count() > 0) {
    // Shift+arrows select (or unselect) the entry left, as the first one of the run decided.
    if (shift_selection_ < 0) shift_selection_ = panel.entries()[position].selected ? 0 : 1;
    // The entry left behind is marked, not the target: three Shift+Down presses from p mark p, p+1
    // and p+2 and leave the cursor on p+3.
    panel.Select(position, shift_selection_ == 1);
  }
  panel.SetCurrent(target);
}

void App::HandleLocalKey(const Key& key) {
  using Action = void (*)(App&);
  static const KeyBinding<Action> kLocalKeys[] = {
      {VK_INSERT, 0, 0,
       [](App& app) {
         LocalPanel& local = app.sides_[app.active_].local;
         // Insert toggles the entry under the cursor and then moves down one.
         local.Toggle(local.current());
         app.MoveCursor(1, false);
       }},
      {VK_RETURN, 0, 0, [](App& app) { app.EnterLocal(); }},
      {VK_PRIOR, PKF_CONTROL, 0, [](App& app) { app.LocalParent(); }},
      {VK_BACK, 0, 0, [](App& app) { app.LocalParent(); }},
      {'R', PKF_CONTROL, 0, [](App& app) { app.ReloadLocal(app.active_); }},
      {VK_F3, 0, 0, [](App& app) { app.ViewOrEditLocal(false); }},
      {VK_F4, 0, 0, [](App& app) { app.ViewOrEditLocal(true); }},
      {VK_F5, 0, 0, [](App& app) { app.CopyOrPut(false); }},
      {VK_F6, 0, 0, [](App& app) { app.CopyOrPut(true); }},
      {VK_F7, 0, 0, [](App& app) { app.MakeFolder(); }},
      {VK_F8, 0, 0, [](App& app) { app.DeleteLocal(); }},
      {VK_DELETE, 0, 0, [](App& app) { app.DeleteLocal(); }},
      {VK_F1, 0, 0, [](App& app) { app.Help(); }},
      {0, 0, U'+', [](App& app) { app.SelectByMask(true); }},
      {0, 0, U'-', [](App& app) { app.SelectByMask(false); }},
      {0, 0, U'*', [](App& app) { app.sides_[app.active_].local.InvertSelection(); }},
  };
  // Sort keys and cursor keys are tried before the table, so the table never sees them.
  if (HandleSortKey(key) || HandleCursorKey(key)) return;
  if (const KeyBinding<Action>* binding = FindBinding<Action>(kLocalKeys, key)) binding->action(*this);
}

void App::LocalParent() {
  std::string child;
  std::string parent = sides_[active_].local.Parent(&child);
  // An empty child leaves the folder as it is; otherwise child is passed as the name for the
  // cursor in the parent.
  if (!child.empty()) ChangeFolder(active_, parent, child);
}

void App::CopyOrPut(bool move) {
  // Into the plugin's panel when it is the other one.
  if (plugin_side_ == 1 - active_) PutToPlugin(move);
  else CopyLocal(move);
}

void App::HandlePluginKey(const Key& key) {
  using Action = void (*)(App&);
  static const KeyBinding<Action> kPluginKeys[] = {
      {VK_INSERT, 0, 0,
       [](App& app) {
         PluginPanel& panel = app.host_.panel();
         // ".." is never selected, but the cursor still moves down.
         if (panel.item_count() > 0 && std::string_view(panel.item(panel.current()).FindData.cFileName) != "..") {
           panel.Select(panel.current(), !panel.selected(panel.current()));
         }
         app.MoveCursor(1, false);
       }},
      {VK_RETURN, 0, 0, [](App& app) { app.EnterPlugin(); }},
      {VK_PRIOR, PKF_CONTROL, 0, [](App& app) { app.PluginParent(); }},
      {VK_BACK, 0, 0, [](App& app) { app.PluginParent(); }},
      {'R', PKF_CONTROL, 0,
       [](App& app) {
         app.host_.panel().Read();
         app.AfterPluginCall();
       }},
      {VK_F3, 0, 0, [](App& app) { app.ViewPluginFile(); }},
      {VK_F5, 0, 0, [](App& app) { app.CopyFromPlugin(false); }},
      {VK_F6, 0, 0, [](App& app) { app.CopyFromPlugin(true); }},
      {VK_F8, 0, 0, [](App& app) { app.DeleteFromPlugin(); }},
      {VK_DELETE, 0, 0, [](App& app) { app.DeleteFromPlugin(); }},
      {VK_F1, 0, 0, [](App& app) { app.Help(); }},
      {0, 0, U'+', [](App& app) { app.SelectByMask(true); }},
      {0, 0, U'-', [](App& app) { app.SelectByMask(false); }},
      {0, 0, U'*',
       [](App& app) {
         PluginPanel& panel = app.host_.panel();
         for (int i = 0; i < panel.item_count(); ++i) {
           // Inverts the selection of files only; folders keep their state.
           bool folder = panel.item(i).FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
           if (!folder) panel.Select(i, !panel.selected(i));
         }
       }},
  };
  if (HandleSortKey(key) || HandleCursorKey(key)) return;
  if (const KeyBinding<Action>* binding = FindBinding<Action>(kPluginKeys, key)) binding->action(*this);
}

void App::DeleteFromPlugin() {
  PluginPanel& panel = host_.panel();
  // An empty panel never reaches the plugin's delete.
  if (panel.item_count() == 0) return;
  panel.DeleteFiles(0);
  AfterPluginCall();
}

// The plugin's side opens the help topic "Contents"; a local side opens ":FileManager".
void App::Help() { ui_.ShowHelp(plugin_side_ == active_ ? "Contents" : ":FileManager"); }

}  // namespace host
