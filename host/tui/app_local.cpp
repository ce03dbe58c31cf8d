// The file manager's commands on the local file panel.
#include <filesystem>
#include <memory>

#include "host/core/host.h"
#include "host/tui/app.h"
#include "host/tui/file_operations.h"
#include "host/tui/mask.h"
#include "host/tui/plugin_view.h"
#include "host/tui/tui_front_end.h"
#include "platform/code_page.h"

namespace host {

namespace {

// Returns an absolute name unchanged; otherwise appends it to the folder with one slash. The root
// adds nothing before that slash, so folder "/" and name "a" give "/a", and "/home" with "a" gives
// "/home/a".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return (folder == "/" ? "" : folder) + "/" + name;
}

// Zero takes the plural form, as in "0 items"; only exactly one gives "1 item".
std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Asks about existing targets and failures, remembering "All" and "Skip all".
FileOperationHandlers Handlers(TuiFrontEnd& ui, const std::string& title) {
  // Shared by every copy of the on_exists lambda, so choosing All or Skip all at one conflict
  // decides every later conflict of the same operation. Each call to Handlers starts a fresh
  // policy at -1.
  auto policy = std::make_shared<int>(-1);  // -1 ask, 0 overwrite all, 1 skip all
  FileOperationHandlers handlers;
  handlers.on_exists = [&ui, title, policy](const std::string& target) {
    if (*policy == 0) return Conflict::kOverwrite;
    if (*policy == 1) return Conflict::kSkip;
    // The answer indexes the button list: 0 Overwrite, 1 All, 2 Skip, 3 Skip all. Any other
    // answer, Cancel included, stops the operation.
    int answer = ui.Ask(title, {"The target exists:", target}, {"Overwrite", "All", "Skip", "Skip all", "Cancel"}, true);
    switch (answer) {
      case 0: return Conflict::kOverwrite;
      case 1: *policy = 0; return Conflict::kOverwrite;
      case 2: return Conflict::kSkip;
      case 3: *policy = 1; return Conflict::kSkip;
      default: return Conflict::kCancel;
    }
  };
  // Returns true to skip the failing item and go on, and false for any answer other than Skip. ui
  // is captured by reference, so the handlers must not outlive it.
  handlers.on_error = [&ui, title](const std::string& what, const std::string& reason) {
    return ui.Ask(title, {"Cannot " + title + " " + what + ":", reason}, {"Skip", "Cancel"}, true) == 0;
  };
  return handlers;
}

}  // namespace

void App::ChangeFolder(int side, const std::string& folder, const std::string& cursor_name) {
  std::string error;
  LocalPanel& panel = sides_[side].local;
  // When loading fails, the error is shown and the cursor name is not applied.
  if (!panel.Load(folder, &error)) {
    ui_.ShowError("Cannot open the folder " + error);
    return;
  }
  if (!cursor_name.empty()) panel.SetCurrent(cursor_name);
}

void App::ReloadLocal(int side) {
  std::string error;
  if (!sides_[side].local.Reload(&error)) ui_.ShowError("Cannot read the folder " + error);
}

void App::EnterLocal() {
  LocalPanel& panel = sides_[active_].local;
  const LocalEntry* entry = panel.CurrentEntry();
  if (entry == nullptr) return;
  // Parent also fills child with the name of the folder being left, so the cursor lands on it one
  // level up. Entries that are neither ".." nor folders do nothing here.
  if (entry->name == "..") {
    std::string child;
    std::string parent = panel.Parent(&child);
    ChangeFolder(active_, parent, child);
  } else if (entry->folder) {
    ChangeFolder(active_, panel.PathOf(*entry));
  }
}

void App::ViewOrEditLocal(bool edit) {
  LocalPanel& panel = sides_[active_].local;
  const LocalEntry* entry = panel.CurrentEntry();
  if (entry == nullptr || entry->folder) return;
  std::string path = panel.PathOf(*entry);
  if (edit) ui_.Editor(path, "", 0, 0);
  else ui_.Viewer(path, "");
  // The file may have changed in the viewer or editor, so both panels reread. The other side
  // rereads only when the plugin panel is not covering it.
  ReloadLocal(active_);
  if (plugin_side_ != 1 - active_) ReloadLocal(1 - active_);
}

void App::CopyLocal(bool move) {
  LocalPanel& panel = sides_[active_].local;
  std::vector<const LocalEntry*> chosen = panel.Chosen();
  if (chosen.empty()) return;
  // One item is named in quotes, as "\"a.txt\""; several are counted, as "3 items".
  std::string what = chosen.size() == 1 ? "\"" + chosen[0]->name + "\"" : Plural(chosen.size(), "item", "items");
  // The prompt starts with the other panel's folder plus a trailing slash, such as "/home/u/". The
  // root stays "/".
  std::string destination = sides_[1 - active_].local.folder();
  if (destination != "/") destination += "/";
  if (!ui_.Prompt(move ? "Rename or move" : "Copy", (move ? "Rename or move " : "Copy ") + what + " to:", &destination,
                  "Copy")) {
    return;
  }
  if (destination.empty()) return;
  std::vector<std::string> sources;
  for (const LocalEntry* e : chosen) sources.push_back(panel.PathOf(*e));
  // A relative answer is resolved against this panel's folder, so "sub" typed in /home/u targets
  // /home/u/sub. The selection is cleared only when everything finished, so after a cancel it is
  // kept.
  OperationResult result =
      CopyFiles(sources, JoinPath(panel.folder(), destination), move, Handlers(ui_, move ? "move" : "copy"));
  if (result == OperationResult::kDone) panel.ClearSelection();
  ReloadLocal(active_);
  if (plugin_side_ != 1 - active_) ReloadLocal(1 - active_);
}

void App::DeleteLocal() {
  LocalPanel& panel = sides_[active_].local;
  std::vector<const LocalEntry*> chosen = panel.Chosen();
  if (chosen.empty()) return;
  bool folders = false;
  // Only real folders trigger the warning; a link to a folder does not.
  for (const LocalEntry* e : chosen) folders = folders || (e->folder && !e->link);
  std::string what = chosen.size() == 1 ? (chosen[0]->folder ? "the folder \"" : "the file \"") + chosen[0]->name + "\""
                                        : Plural(chosen.size(), "item", "items");
  std::vector<std::string> lines = {"Do you want to delete " + what + "?"};
  if (folders) lines.push_back("Folders are deleted with everything in them.");
  if (ui_.Ask("Delete", lines, {"Delete", "Cancel"}, true) != 0) return;
  std::vector<std::string> paths;
  for (const LocalEntry* e : chosen) paths.push_back(panel.PathOf(*e));
  DeleteFiles(paths, Handlers(ui_, "delete"));
  ReloadLocal(active_);
  if (plugin_side_ != 1 - active_ && sides_[1 - active_].local.folder() != panel.folder()) {
    // The other panel may show what was deleted (or be inside it).
    std::string error;
    // If the other panel's folder is gone, its reload fails and it moves to this panel's folder.
    if (!sides_[1 - active_].local.Reload(&error)) ChangeFolder(1 - active_, panel.folder());
  } else if (plugin_side_ != 1 - active_) {
    ReloadLocal(1 - active_);
  }
}

void App::MakeFolder() {
  std::string name;
  if (!ui_.Prompt("Make folder", "Create the folder:", &name, "MakeFolder") || name.empty()) return;
  LocalPanel& panel = sides_[active_].local;
  std::string error;
  if (!host::MakeFolder(JoinPath(panel.folder(), name), &error)) {
    ui_.ShowError("Cannot create the folder " + error);
    return;
  }
  ReloadLocal(active_);
  // The cursor goes to the first component of what was made: "a/b/c" puts it on "a". An absolute
  // name leaves the cursor alone; the name is known to be non-empty here.
  std::string first = name.substr(0, name.find('/'));
  if (name[0] != '/') panel.SetCurrent(first);
}

void App::SelectByMask(bool select) {
  std::string mask = "*";
  if (!ui_.Prompt(select ? "Select" : "Deselect", select ? "Select the files that match:" : "Deselect the files that match:",
                  &mask, "Masks") ||
      mask.empty()) {
    return;
  }
  if (plugin_side_ == active_) {
    PluginPanel& panel = host_.panel();
    // Folders take part only when the plugin asks for OPIF_RAWSELECTION. The mask is converted to
    // the console code page because it is matched against the plugin's own item names, and ".." is
    // never selected.
    bool folders = (panel.description().flags & OPIF_RAWSELECTION) != 0;
    std::string console_mask = platform::Utf8ToConsole(mask);
    for (int i = 0; i < panel.item_count(); ++i) {
      const PluginPanelItem& item = panel.item(i);
      bool folder = item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      if (std::string_view(item.FindData.cFileName) == ".." || (folder && !folders)) continue;
      if (MatchMask(console_mask, item.FindData.cFileName)) panel.Select(i, select);
    }
    return;
  }
  sides_[active_].local.SelectByMask(mask, select);
}

}  // namespace host
