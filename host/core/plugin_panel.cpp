/*
 * Keeps the host's own deep copy of the plugin panel's listing and description, and runs each
 * panel entry point inside a CallScope that counts depth_. Control requests from the plugin only
 * set pending flags; AfterCall carries them out once the outermost call has returned, with close
 * first, then the description, then a new listing. Read remembers the selection and the current
 * item by name before GetFindData and puts them back afterwards. Views compare listing_version_
 * and description_version_ to know when their cached layout is stale.
 */
#include "host/core/plugin_panel.h"

#include <algorithm>
#include <cstring>

#include "host/core/host.h"

namespace host {

namespace {

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// Runs an entry point with the depth counted, so that Control requests made inside it
// wait until it has returned, and tells the front end that a plugin call is running.
class CallScope {
 public:
  // The destructor undoes both steps in reverse order, so nested scopes pair up and depth_ returns
  // to its earlier value.
  CallScope(int* depth, FrontEnd& ui, HANDLE panel) : depth_(depth), ui_(ui) {
    ++*depth_;
    ui_.PluginCallStarted(panel);
  }
  ~CallScope() {
    ui_.PluginCallEnded();
    --*depth_;
  }

 private:
  int* depth_;
  FrontEnd& ui_;
};

}  // namespace

PluginPanel::~PluginPanel() { Close(); }

// Must run again after an OwnedItem moves, because short strings keep their text inside the string
// object and the old pointers would then dangle. Description and Owner are cleared because their
// texts are not copied.
void PluginPanel::OwnedItem::Bind() {
  column_pointers.clear();
  for (std::string& column : columns) column_pointers.push_back(column.data());
  item.CustomColumnData = column_pointers.empty() ? nullptr : column_pointers.data();
  item.CustomColumnNumber = static_cast<int>(column_pointers.size());
  item.Description = nullptr;
  item.Owner = nullptr;
}

PluginPanel::OwnedItem PluginPanel::Copy(const PluginPanelItem& source) {
  OwnedItem owned;
  owned.item = source;
  // Forces a terminator so the name can be compared and copied as a C string.
  owned.item.FindData.cFileName[sizeof(owned.item.FindData.cFileName) - 1] = '\0';
  for (int i = 0; i < source.CustomColumnNumber && source.CustomColumnData != nullptr; ++i) {
    // A null column text becomes an empty string.
    owned.columns.push_back(Text(source.CustomColumnData[i]));
  }
  owned.Bind();
  return owned;
}

PluginPanel::OwnedItem PluginPanel::Dots() {
  OwnedItem dots;
  dots.item.FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  std::strcpy(dots.item.FindData.cFileName, "..");
  dots.Bind();
  return dots;
}

void PluginPanel::SetItems(const std::vector<PluginPanelItem>& items) {
  std::vector<OwnedItem> copies;
  if (description_.flags & OPIF_ADDDOTS) copies.push_back(Dots());
  for (const PluginPanelItem& item : items) copies.push_back(Copy(item));
  items_ = std::move(copies);
  // Rebinding after the move into items_ points each item at its final column strings.
  for (OwnedItem& owned : items_) owned.Bind();
  current_ = 0;
  ++listing_version_;
}

bool PluginPanel::Open(int open_from, intptr_t item) {
  // Only one plugin handle is open at a time.
  Close();
  HANDLE handle;
  {
    // No panel exists yet, so the front end is given INVALID_HANDLE_VALUE; the scope ends before
    // queued errors are shown.
    CallScope scope(&depth_, host_.ui(), INVALID_HANDLE_VALUE);
    handle = host_.plugin().OpenPlugin(open_from, item);
  }
  host_.ShowPendingFatalErrors();
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  handle_ = handle;
  current_ = 0;
  view_mode_ = 0;
  control_log_.clear();
  RefreshDescription();
  // StartPanelMode is a character: '3' gives view mode 3, and anything outside '0'..'9' keeps 0.
  if (description_.start_mode >= '0' && description_.start_mode <= '9') view_mode_ = description_.start_mode - '0';
  Read();
  return true;
}

void PluginPanel::Close() {
  if (handle_ == nullptr) return;
  HANDLE handle = handle_;
  // Cleared before ClosePlugin, so the panel already reads as closed and a Close reached from
  // inside that call returns at once.
  handle_ = nullptr;
  items_.clear();
  ++listing_version_;
  // Requests still pending for the old handle are dropped.
  pending_update_ = pending_close_ = pending_description_ = false;
  {
    // The panel object is going: a break must not reach it any more.
    CallScope scope(&depth_, host_.ui(), INVALID_HANDLE_VALUE);
    host_.plugin().ClosePlugin(handle);
  }
  host_.ShowPendingFatalErrors();
}

void PluginPanel::RefreshDescription() {
  if (handle_ == nullptr) return;
  OpenPluginInfo info{};
  info.StructSize = sizeof(info);
  // Every text is copied into strings below, so the plugin may free or reuse its storage
  // afterwards.
  host_.plugin().GetOpenPluginInfo(handle_, &info);
  PanelDescription d;
  d.flags = info.Flags;
  d.cur_dir = Text(info.CurDir);
  d.format = Text(info.Format);
  d.title = Text(info.PanelTitle);
  for (int m = 0; m < info.PanelModesNumber && info.PanelModesArray != nullptr; ++m) {
    const PanelMode& mode = info.PanelModesArray[m];
    PanelModeInfo copy;
    copy.column_types = Text(mode.ColumnTypes);
    copy.column_widths = Text(mode.ColumnWidths);
    if (mode.ColumnTitles != nullptr) {
      // The number of titles follows the commas in ColumnTypes: "N,S,D" reads three titles.
      size_t columns = std::count(copy.column_types.begin(), copy.column_types.end(), ',') + 1;
      for (size_t c = 0; c < columns; ++c) copy.column_titles.push_back(Text(mode.ColumnTitles[c]));
    }
    copy.full_screen = mode.FullScreen != 0;
    copy.detailed_status = mode.DetailedStatus != 0;
    d.modes.push_back(copy);
  }
  d.start_mode = info.StartPanelMode;
  d.start_sort_mode = info.StartSortMode;
  d.start_sort_order = info.StartSortOrder;
  if (info.KeyBar != nullptr) {
    const char* const* groups[7] = {info.KeyBar->Titles,          info.KeyBar->CtrlTitles,
                                    info.KeyBar->AltTitles,       info.KeyBar->ShiftTitles,
                                    info.KeyBar->CtrlShiftTitles, info.KeyBar->AltShiftTitles,
                                    info.KeyBar->CtrlAltTitles};
    for (int g = 0; g < 7; ++g) {
      for (int k = 0; k < 12; ++k) {
        // A null label stays nullopt, which keeps the host's own label.
        if (groups[g][k] != nullptr) d.key_bar[g][k] = std::string(groups[g][k]);
      }
    }
  }
  description_ = std::move(d);
  ++description_version_;
}

bool PluginPanel::Read(int op_mode) {
  if (handle_ == nullptr) return false;
  std::vector<std::string> selected = SelectedNames();
  // The name, not the index, is remembered, because the new listing may order or number items
  // differently.
  std::string current_name = (current_ >= 0 && current_ < item_count()) ? item(current_).FindData.cFileName : "";
  PluginPanelItem* items = nullptr;
  int count = 0;
  int result;
  {
    CallScope scope(&depth_, host_.ui(), handle_);
    result = host_.plugin().GetFindData(handle_, &items, &count, op_mode);
  }
  last_find_data_result_ = result;
  std::vector<OwnedItem> copies;
  // One extra slot holds "..".
  copies.reserve(result && items != nullptr && count > 0 ? static_cast<size_t>(count) + 1 : 1);
  if (description_.flags & OPIF_ADDDOTS) copies.push_back(Dots());
  if (result && items != nullptr) {
    for (int i = 0; i < count; ++i) copies.push_back(Copy(items[i]));
    // The plugin's array is released only after every item has been copied.
    host_.plugin().FreeFindData(handle_, items, count);
  }
  items_ = std::move(copies);
  for (OwnedItem& owned : items_) owned.Bind();
  ++listing_version_;
  ClearSelection();
  // The old selection comes back only when FCTL_UPDATEPANEL was called with a non-null param;
  // otherwise the new listing starts unselected.
  if (pending_keep_selection_) {
    for (const std::string& name : selected) Select(name, true);
  }
  pending_keep_selection_ = false;
  // A current item that has vanished gives -1 from Find, so the cursor moves to 0.
  current_ = std::max(0, Find(current_name));
  RefreshDescription();
  host_.ShowPendingFatalErrors();
  return result != 0;
}

void PluginPanel::AfterCall(bool may_change_description) {
  host_.ShowPendingFatalErrors();
  // Inside a nested call only the errors are shown; the deferred requests wait for the outermost
  // call.
  if (depth_ > 0) return;
  if (pending_close_) {
    pending_close_ = false;
    // A close overrides the rest, and Close clears the other flags.
    Close();
    return;
  }
  if (may_change_description || pending_description_) RefreshDescription();
  pending_description_ = false;
  if (pending_update_) {
    pending_update_ = false;
    Read();
  }
}

int PluginPanel::SetDirectory(const std::string& dir, int op_mode) {
  if (handle_ == nullptr) return FALSE;
  int result;
  {
    CallScope scope(&depth_, host_.ui(), handle_);
    result = host_.plugin().SetDirectory(handle_, dir.c_str(), op_mode);
  }
  // No new listing is read when the plugin closed its panel during the call.
  if (result && handle_ != nullptr && !pending_close_) {
    current_ = 0;
    pending_update_ = true;
  }
  AfterCall();
  return result;
}

std::vector<PluginPanelItem> PluginPanel::Chosen(bool current_only) const {
  std::vector<PluginPanelItem> chosen;
  for (const OwnedItem& owned : items_) {
    // With current_only the selection is ignored, so the fallback below always picks the current
    // item; ".." is never passed to the plugin.
    if (current_only) break;
    if ((owned.item.Flags & PPIF_SELECTED) && std::strcmp(owned.item.FindData.cFileName, "..") != 0) {
      chosen.push_back(owned.item);
    }
  }
  if (chosen.empty() && current_ >= 0 && current_ < item_count() &&
      std::strcmp(item(current_).FindData.cFileName, "..") != 0) {
    chosen.push_back(item(current_));
  }
  return chosen;
}

int PluginPanel::DeleteFiles(int op_mode) {
  std::vector<PluginPanelItem> chosen = Chosen();
  if (handle_ == nullptr || chosen.empty()) return FALSE;
  int result;
  {
    CallScope scope(&depth_, host_.ui(), handle_);
    result = host_.plugin().DeleteFiles(handle_, chosen.data(), static_cast<int>(chosen.size()), op_mode);
  }
  if (result) pending_update_ = true;
  AfterCall();
  return result;
}

int PluginPanel::GetFiles(bool move, std::string* dest, int op_mode, bool current_only) {
  std::vector<PluginPanelItem> chosen = Chosen(current_only);
  if (handle_ == nullptr || chosen.empty()) return 0;
  std::vector<char> buffer(CORVANE_DEST_PATH_SIZE, '\0');
  // The destination is cut to the plugin's buffer size; the plugin may rewrite it, and the last
  // byte is zeroed again afterwards before it is read back.
  std::strncpy(buffer.data(), dest->c_str(), buffer.size() - 1);
  int result;
  {
    CallScope scope(&depth_, host_.ui(), handle_);
    result = host_.plugin().GetFiles(handle_, chosen.data(), static_cast<int>(chosen.size()), move ? 1 : 0,
                                     buffer.data(), op_mode);
  }
  buffer.back() = '\0';
  *dest = buffer.data();
  // Only a completed move drops items from the panel, so only then is the panel read again.
  if (result == 1 && move) pending_update_ = true;
  AfterCall();
  return result;
}

int PluginPanel::PutFiles(std::vector<PluginPanelItem>& items, bool move, int op_mode) {
  if (handle_ == nullptr) return 0;
  int result;
  {
    CallScope scope(&depth_, host_.ui(), handle_);
    // No new listing is scheduled here; the plugin asks for one with FCTL_UPDATEPANEL.
    result = host_.plugin().PutFiles(handle_, items.data(), static_cast<int>(items.size()), move ? 1 : 0, op_mode);
  }
  AfterCall();
  return result;
}

int PluginPanel::ProcessKey(int key, unsigned control_state) {
  if (handle_ == nullptr) return FALSE;
  int result;
  {
    CallScope scope(&depth_, host_.ui(), handle_);
    result = host_.plugin().ProcessKey(handle_, key, control_state);
  }
  // Keys the plugin leaves to the host (the cursor keys, mostly) change nothing of it.
  AfterCall(result != 0);
  return result;
}

int PluginPanel::ProcessEvent(int event, void* param) {
  if (handle_ == nullptr) return FALSE;
  // There is no CallScope here, so Control requests made inside ProcessEvent are carried out at
  // once when no other entry point is running.
  return host_.plugin().ProcessEvent(handle_, event, param);
}

std::string PluginPanel::column(int index, int column) const {
  // index must be within item_count(); a column past the item's own count gives "".
  const OwnedItem& owned = items_[index];
  return (column >= 0 && column < static_cast<int>(owned.columns.size())) ? owned.columns[column] : std::string();
}

int PluginPanel::Find(const std::string& name) const {
  for (int i = 0; i < item_count(); ++i) {
    // Exact byte comparison; the first match wins.
    if (name == items_[i].item.FindData.cFileName) return i;
  }
  return -1;
}

bool PluginPanel::SetCurrent(const std::string& name) {
  int index = Find(name);
  if (index < 0) return false;
  current_ = index;
  return true;
}

void PluginPanel::Select(int index, bool selected) {
  uint32_t& flags = items_[index].item.Flags;
  flags = selected ? (flags | PPIF_SELECTED) : (flags & ~PPIF_SELECTED);
}

bool PluginPanel::Select(const std::string& name, bool selected) {
  int index = Find(name);
  if (index < 0) return false;
  Select(index, selected);
  return true;
}

void PluginPanel::ClearSelection() {
  for (OwnedItem& owned : items_) owned.item.Flags &= ~PPIF_SELECTED;
}

std::vector<std::string> PluginPanel::SelectedNames() const {
  std::vector<std::string> names;
  for (const OwnedItem& owned : items_) {
    if (owned.item.Flags & PPIF_SELECTED) names.push_back(owned.item.FindData.cFileName);
  }
  return names;
}

// Accepted requests are logged; unknown commands and null params return FALSE and are not logged.
int PluginPanel::Control(int command, void* param) {
  ControlCall call;
  call.command = command;
  switch (command) {
    case FCTL_CLOSEPLUGIN:
      call.text = Text(static_cast<const char*>(param));
      pending_close_ = true;
      break;
    case FCTL_GETPANELINFO: {
      auto* info = static_cast<PanelInfo*>(param);
      if (info == nullptr) return FALSE;
      // Rebuilt on each request, so the pointers handed out stay valid until the next
      // FCTL_GETPANELINFO.
      info_items_.clear();
      info_selected_.clear();
      info_items_.reserve(items_.size());
      for (const OwnedItem& owned : items_) {
        info_items_.push_back(owned.item);
        if (owned.item.Flags & PPIF_SELECTED) info_selected_.push_back(owned.item);
      }
      *info = PanelInfo{};
      info->PanelType = PTYPE_FILEPANEL;
      info->Plugin = TRUE;
      info->PanelItems = info_items_.empty() ? nullptr : info_items_.data();
      // The count includes ".." when the description adds it.
      info->ItemsNumber = item_count();
      info->SelectedItems = info_selected_.empty() ? nullptr : info_selected_.data();
      info->SelectedItemsNumber = static_cast<int>(info_selected_.size());
      info->CurrentItem = current_;
      info->Visible = TRUE;
      info->Focus = TRUE;
      info->ViewMode = view_mode_;
      std::strncpy(info->CurDir, description_.cur_dir.c_str(), sizeof(info->CurDir) - 1);
      info->SortMode = SM_NAME;
      break;
    }
    case FCTL_UPDATEPANEL:
      pending_update_ = true;
      pending_keep_selection_ = param != nullptr;
      break;
    case FCTL_REDRAWPANEL:
      pending_description_ = true;
      break;
    case FCTL_SETSELECTION: {
      auto* info = static_cast<const PanelInfo*>(param);
      if (info == nullptr || info->PanelItems == nullptr) return FALSE;
      // Applied by position over the shorter list: five items sent to a panel holding three set
      // the first three.
      int count = std::min(info->ItemsNumber, item_count());
      for (int i = 0; i < count; ++i) Select(i, (info->PanelItems[i].Flags & PPIF_SELECTED) != 0);
      break;
    }
    case FCTL_SETVIEWMODE: {
      auto* mode = static_cast<const int*>(param);
      if (mode == nullptr) return FALSE;
      view_mode_ = *mode;
      call.number = *mode;
      pending_description_ = true;
      break;
    }
    default:
      return FALSE;
  }
  control_log_.push_back(call);
  // Outside an entry point the request takes effect at once; FCTL_GETPANELINFO changes nothing and
  // needs no follow-up.
  if (depth_ == 0 && command != FCTL_GETPANELINFO) AfterCall();
  return TRUE;
}

}  // namespace host
