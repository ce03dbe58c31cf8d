// A small plugin of fixed behaviour for the end-to-end tests of the terminal host: a
// listing with folders, files and custom columns, a dialog of every item type, a menu
// with break keys, status boxes, a Control round trip, a server that blocks until the
// break event, an editor menu, a fatal error, and a settings page.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/plugin_api.h"

namespace {

// Copy of the host's startup table, filled by SetStartupInfo; every helper below calls through it,
// so the host must call SetStartupInfo before any other export.
PluginStartupInfo info;
// Counts FE_BREAK events. ProcessEvent raises it while WaitForBreak polls it, so it is atomic.
std::atomic<int> breaks{0};
// Names that PutFiles accepted. GetFindData lists them at the root with size 1 and "put" in the
// first custom column.
std::vector<std::string> extra_files;  // files put into the root
// Names that DeleteFiles and a moving GetFiles removed. GetFindData leaves them out of the Inbox
// listing. The list is shared by every panel and only grows.
std::vector<std::string> deleted;
// The edit field of the settings page, kept between Configure calls and changed only when the page
// closes with OK.
std::string saved_setting = "none";
// The "Remember me" check box of the settings page, kept in the same way as saved_setting.
bool remember = false;

// State of one opened panel, created by OpenPlugin and deleted by ClosePlugin.
struct Panel {
  int level = 0;  // 0 root, 1 inside Inbox
  std::string dir;
};

// One listed item. c0, c1 and c2 fill the three custom columns in order, and all three must be
// non-null because Copy takes their length.
struct Entry {
  const char* name;
  bool folder;
  unsigned size;
  const char* c0;
  const char* c1;
  const char* c2;
};

// Root listing: two folders and one file. Only entering "Inbox" leads anywhere, and "Slow" runs
// WaitForBreak instead.
const Entry kRoot[] = {
    {"Inbox", true, 0, "mail.example.org", "", ""},
    {"Slow", true, 0, "slow.example.org", "", ""},
    {"readme.txt", false, 42, "Alice", "", ""},
};
// Inbox listing. The subject of the second message holds raw console bytes, for drawing non-ASCII
// text and box characters in a column.
const Entry kInbox[] = {
    {"00001.MSG", false, 1234, "Bob", "01.12.26", "Hello there"},
    {"00002.MSG", false, 99, "Carol", "02.12.26", "\xAF\xE0\xA8\xA2\xA5\xE2 \xB3 box"},  // "привет │ box" in CP866
    {"00003.MSG", false, 7, "Dave", "03.12.26", "Third"},
};

// Heap copy of a C string including its terminator. FreeFindData releases it with delete[].
char* Copy(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

// Text number n of this module's language file, as the host returns it.
const char* Msg(int n) { return info.GetMsg(info.ModuleNumber, n); }

// One-button message box made of a title, one line and "OK". It returns whatever Message returns.
int Say(const char* title, const std::string& text, bool warning = false) {
  const char* items[] = {title, text.c_str(), "OK"};
  return info.Message(info.ModuleNumber, warning ? FMSG_WARNING : 0, nullptr, items, 3, 1);
}

// Every item type the plugin's dialogs use.
void ShowDialog() {
  // The array is zero-initialised, so every Data field the lambda fills with at most size-1 bytes
  // stays terminated.
  FarDialogItem items[13] = {};
  auto set = [&](int i, int type, int x1, int y1, int x2, int y2, const char* text) {
    items[i].Type = type;
    items[i].X1 = x1;
    items[i].Y1 = y1;
    items[i].X2 = x2;
    items[i].Y2 = y2;
    std::strncpy(items[i].Data, text, sizeof items[i].Data - 1);
  };
  set(0, DI_DOUBLEBOX, 3, 1, 56, 13, "Fake dialog");
  set(1, DI_TEXT, 5, 2, 0, 0, "Name:");
  set(2, DI_EDIT, 15, 2, 50, 0, "initial");
  // The name field starts with the focus and keeps a history under the key "FakeName".
  items[2].Focus = 1;
  items[2].Flags = DIF_HISTORY;
  items[2].Param.History = "FakeName";
  set(3, DI_TEXT, 5, 3, 0, 0, "Secret:");
  set(4, DI_PSWEDIT, 15, 3, 50, 0, "pw");
  set(5, DI_TEXT, 5, 4, 0, 0, "Digit:");
  set(6, DI_FIXEDIT, 15, 4, 15, 0, "7");
  set(7, DI_CHECKBOX, 5, 6, 0, 0, "Keep a copy");
  set(8, DI_TEXT, 3, 7, 0, 0, "");
  // An empty text item with DIF_SEPARATOR.
  items[8].Flags = DIF_SEPARATOR;
  set(9, DI_RADIOBUTTON, 5, 8, 0, 0, "POP3");
  // DIF_GROUP starts the radio group at POP3, which starts selected, so IMAP4 belongs to the same
  // group.
  items[9].Flags = DIF_GROUP;
  items[9].Param.Selected = 1;
  set(10, DI_RADIOBUTTON, 5, 9, 0, 0, "IMAP4");
  set(11, DI_BUTTON, 0, 11, 0, 0, "OK");
  // OK and Cancel share row 11 and are centred together. OK is the default button, and Cancel is
  // drawn without brackets.
  items[11].Flags = DIF_CENTERGROUP;
  items[11].DefaultButton = 1;
  set(12, DI_BUTTON, 0, 11, 0, 0, "Cancel");
  items[12].Flags = DIF_CENTERGROUP | DIF_NOBRACKETS;
  // Dialog returns the index of the item that closed it. Pressing OK with nothing changed would
  // give "exit=11 name=initial secret=pw digit=7 copy=0 imap=0".
  int result = info.Dialog(info.ModuleNumber, -1, -1, 60, 15, "FakeDialog", items, 13);
  char line[2048];
  std::snprintf(line, sizeof line, "exit=%d name=%s secret=%s digit=%s copy=%d imap=%d", result, items[2].Data,
                items[4].Data, items[6].Data, items[7].Param.Selected, items[10].Param.Selected);
  Say("Dialog result", line);
}

void ShowMenu() {
  // The "&" marks a highlighted letter. Item 1 starts as the current item and checked. Item 2 is a
  // separator only.
  FarMenuItem items[4] = {};
  std::strcpy(items[0].Text, "&First entry");
  std::strcpy(items[1].Text, "Second entry");
  items[1].Selected = 1;
  items[1].Checked = 1;
  items[2].Separator = 1;
  std::strcpy(items[3].Text, "Third \xB3 boxed");
  // A zero-terminated list of break keys. When one of them closes the menu, code receives its
  // position in this list; otherwise code keeps -1.
  const int break_keys[] = {VK_SPACE, VK_F4, 0};
  int code = -1;
  int chosen = info.Menu(info.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, "Fake menu", "Space F4 Enter",
                         "Contents", break_keys, &code, items, 4);
  char line[100];
  std::snprintf(line, sizeof line, "item=%d break=%d", chosen, code);
  Say("Menu result", line);
}

// Control: read the panel, select every other file, hand the selection back.
void RoundTrip(HANDLE panel) {
  // The host fills pi, including the PanelItems pointer and the counts reported below.
  PanelInfo pi{};
  info.Control(panel, FCTL_GETPANELINFO, &pi);
  // The items are copied so the flags can be changed without writing into the host's own array.
  std::vector<PluginPanelItem> items(pi.PanelItems, pi.PanelItems + pi.ItemsNumber);
  int selected = 0;
  for (auto& item : items) {
    // Folders are skipped, so selected counts only the marked files.
    if (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    item.Flags |= PPIF_SELECTED;
    ++selected;
  }
  // Everything but the item pointer is copied from the panel info. The vector must stay alive
  // until FCTL_SETSELECTION returns.
  PanelInfo set = pi;
  set.PanelItems = items.data();
  info.Control(panel, FCTL_SETSELECTION, &set);
  info.Control(panel, FCTL_REDRAWPANEL, nullptr);
  char line[100];
  std::snprintf(line, sizeof line, "items=%d current=%d selected=%d", pi.ItemsNumber, pi.CurrentItem, selected);
  Say("Panel info", line);
}

// Tens of thousands of updates of a progress box, as a transfer makes them.
void Progress() {
  // The whole screen is saved, and restoring it afterwards removes every box drawn in the loop.
  HANDLE screen = info.SaveScreen(0, 0, -1, -1);
  char status[100];
  const char* lines[] = {"Receiving", "", status, ""};
  // The bound is inclusive, so 50001 boxes are drawn. lines[2] points at status, so each box shows
  // the current count. Zero buttons means no box waits for an answer.
  for (int done = 0; done <= 50000; ++done) {
    std::snprintf(status, sizeof status, "%d of 50000", done);
    info.Message(info.ModuleNumber, 0, nullptr, lines, 4, 0);
  }
  info.RestoreScreen(screen);
  Say("Progress", "50000 updates done");
}

// A server that answers only when the user breaks the wait.
int WaitForBreak() {
  // One status box with no buttons stays up while the loop runs.
  HANDLE screen = info.SaveScreen(0, 0, -1, -1);
  const char* lines[] = {"", "Waiting for slow.example.org"};
  info.Message(info.ModuleNumber, 0, nullptr, lines, 2, 0);
  // The loop compares against the count on entry, so breaks that came before it do not end this
  // wait.
  int before = breaks.load();
  auto start = std::chrono::steady_clock::now();
  // Polls every 5 ms and gives up after 20 seconds without a break.
  while (breaks.load() == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  info.RestoreScreen(screen);
  Say("Slow server", breaks.load() != before ? "Cancelled by the break key" : "No break came", true);
  // FALSE whether or not a break came, so the "Slow" folder is never entered.
  return FALSE;
}

void EditorMenu() {
  FarMenuItem items[2] = {};
  std::strcpy(items[0].Text, "&Quote the text");
  std::strcpy(items[1].Text, "&Count the lines");
  // Esc gives a negative result, which matches neither branch below and leaves the text as it was.
  int chosen = info.Menu(info.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, "Fake editor menu", nullptr, nullptr,
                         nullptr, nullptr, items, 2);
  EditorInfo ei{};
  info.EditorControl(ECTL_GETINFO, &ei);
  if (chosen == 0) {
    // Every line is prefixed with "> ". The loop stops at the first line the editor refuses to
    // return.
    for (int line = 0; line < ei.TotalLines; ++line) {
      EditorGetString get{};
      get.StringNumber = line;
      if (!info.EditorControl(ECTL_GETSTRING, &get)) break;
      std::string quoted = "> " + std::string(get.StringText, get.StringLength);
      // quoted must outlive the ECTL_SETSTRING call. The empty end-of-line string keeps each
      // line's own line end, as EditorBufferTest checks.
      EditorSetString set{line, quoted.c_str(), "", static_cast<int>(quoted.size())};
      info.EditorControl(ECTL_SETSTRING, &set);
    }
  } else if (chosen == 1) {
    Say("Lines", std::to_string(ei.TotalLines) + " lines");
  }
}

void Settings() {
  FarMenuItem items[2] = {};
  std::strcpy(items[0].Text, "&Connection");
  std::strcpy(items[1].Text, "&Appearance");
  // Returns to the page menu after each page until the menu is left with a negative result.
  for (;;) {
    int chosen = info.Menu(info.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, Msg(2), nullptr, "Contents", nullptr,
                           nullptr, items, 2);
    if (chosen < 0) return;
    FarDialogItem page[5] = {};
    page[0].Type = DI_DOUBLEBOX;
    page[0].X1 = 3;
    page[0].Y1 = 1;
    page[0].X2 = 44;
    page[0].Y2 = 6;
    // Skips the first character of the menu text, which is the "&" in both entries, so the title
    // reads, for example, "<text 2>: Connection".
    std::snprintf(page[0].Data, sizeof page[0].Data, "%s: %s", Msg(2), items[chosen].Text + 1);
    page[1].Type = DI_CHECKBOX;
    page[1].X1 = 5;
    page[1].Y1 = 3;
    page[1].Focus = 1;
    page[1].Param.Selected = remember;
    std::strcpy(page[1].Data, "Remember me");
    page[2].Type = DI_EDIT;
    page[2].X1 = 5;
    page[2].Y1 = 4;
    page[2].X2 = 40;
    std::strncpy(page[2].Data, saved_setting.c_str(), sizeof page[2].Data - 1);
    page[3].Type = DI_BUTTON;
    page[3].X1 = 3;
    page[3].Y1 = 7;
    page[3].DefaultButton = 1;
    std::strcpy(page[3].Data, "OK");
    page[4].Type = DI_BUTTON;
    page[4].X1 = 11;
    page[4].Y1 = 7;
    std::strcpy(page[4].Data, "Cancel");
    // Dialog returns the index of the closing item, and 3 is OK. Cancel or Esc leaves both
    // settings unchanged.
    if (info.Dialog(info.ModuleNumber, -1, -1, 48, 9, "Contents", page, 5) == 3) {
      remember = page[1].Param.Selected != 0;
      saved_setting = page[2].Data;
    }
  }
}

}  // namespace

extern "C" {

CORVANE_EXPORT void SetStartupInfo(const PluginStartupInfo* Info) { info = *Info; }

CORVANE_EXPORT void GetPluginInfo(PluginInfo* Info) {
  // Static because the host keeps these pointers after the call returns. They are refilled on each
  // call from the language texts.
  static const char* disk[1];
  static const int digits[1] = {3};
  static const char* menu[1];
  static const char* config[1];
  disk[0] = menu[0] = Msg(1);
  config[0] = Msg(2);
  Info->StructSize = sizeof(PluginInfo);
  // PF_EDITOR puts the plugin in the editor's plugin menu, which opens it with OPEN_EDITOR.
  Info->Flags = PF_EDITOR;
  Info->DiskMenuStrings = disk;
  Info->DiskMenuNumbers = digits;
  Info->DiskMenuStringsNumber = 1;
  Info->PluginMenuStrings = menu;
  Info->PluginMenuStringsNumber = 1;
  Info->PluginConfigStrings = config;
  Info->PluginConfigStringsNumber = 1;
}

CORVANE_EXPORT HANDLE OpenPlugin(int OpenFrom, intptr_t) {
  // From the editor no panel is opened. The menu runs here, and INVALID_HANDLE_VALUE tells the
  // host there is no panel handle.
  if (OpenFrom == OPEN_EDITOR) {
    EditorMenu();
    return INVALID_HANDLE_VALUE;
  }
  // Owned by the host until ClosePlugin deletes it.
  return new Panel;
}

CORVANE_EXPORT void ClosePlugin(HANDLE hPlugin) { delete static_cast<Panel*>(hPlugin); }

CORVANE_EXPORT int GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int) {
  auto* panel = static_cast<Panel*>(hPlugin);
  std::vector<Entry> entries;
  if (panel->level == 0) {
    entries.assign(std::begin(kRoot), std::end(kRoot));
    // The name pointers refer into extra_files, which does not change while this function runs.
    for (const std::string& name : extra_files) entries.push_back({name.c_str(), false, 1, "put", "", ""});
  } else {
    for (const Entry& e : kInbox) {
      bool gone = false;
      for (const std::string& d : deleted) gone = gone || d == e.name;
      if (!gone) entries.push_back(e);
    }
  }
  // Value-initialised, so fields not set below are zero. Both this array and each column array are
  // freed in FreeFindData.
  auto* items = new PluginPanelItem[entries.size()]();
  for (size_t i = 0; i < entries.size(); ++i) {
    PluginPanelItem& item = items[i];
    std::strncpy(item.FindData.cFileName, entries[i].name, sizeof item.FindData.cFileName - 1);
    item.FindData.dwFileAttributes = entries[i].folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    item.FindData.nFileSizeLow = entries[i].size;
    // 2026-12-01 10:30 UTC
    long long ticks = (1796121000LL * 10000000LL) + 116444736000000000LL;
    // Whole seconds are scaled by ten million to 100-nanosecond ticks, a fixed offset is added,
    // and the result is split into the low and high 32-bit halves of the FILETIME.
    item.FindData.ftLastWriteTime = {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    item.CustomColumnNumber = 3;
    // Three heap copies per item, matching CustomColumnNumber, which FreeFindData uses to delete
    // them.
    item.CustomColumnData = new char*[3]{Copy(entries[i].c0), Copy(entries[i].c1), Copy(entries[i].c2)};
  }
  *pPanelItem = items;
  *pItemsNumber = static_cast<int>(entries.size());
  return TRUE;
}

CORVANE_EXPORT void FreeFindData(HANDLE, PluginPanelItem* PanelItem, int ItemsNumber) {
  for (int i = 0; i < ItemsNumber; ++i) {
    // Deletes with delete[] what Copy and the new char*[3] in GetFindData allocated, using each
    // item's own column count.
    for (int c = 0; c < PanelItem[i].CustomColumnNumber; ++c) delete[] PanelItem[i].CustomColumnData[c];
    delete[] PanelItem[i].CustomColumnData;
  }
  delete[] PanelItem;
}

CORVANE_EXPORT void GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info) {
  auto* panel = static_cast<Panel*>(hPlugin);
  // Static because the host reads these pointers after the call. title, modes and keys are rebuilt
  // on every call so they follow the current panel.
  static char title[100];
  static const char* root_titles[] = {"Mailbox", "Server"};
  static const char* message_titles[] = {"Name", "Size", "From", "Date", "Subject"};
  static PanelMode modes[2];
  // Root mode: a name column 12 wide and one custom column. Message mode: name, size and three
  // custom columns, with as many titles as columns.
  modes[0] = PanelMode{"N,C0", "12,0", root_titles, 0, 0, 0, 0, nullptr, nullptr};
  modes[1] = PanelMode{"N,S,C0,C1,C2", "10,6,8,8,0", message_titles, 0, 1, 0, 0, nullptr, nullptr};
  // The message list across the whole screen when the test asks for it.
  modes[1].FullScreen = std::getenv("FAKE_FULL_SCREEN") != nullptr;
  static KeyBarTitles keys;
  // Reset first so no title is left from an earlier call.
  keys = KeyBarTitles{};
  keys.Titles[6] = "Fetch";   // F7
  keys.Titles[4] = "";        // F5 hidden
  keys.ShiftTitles[3] = "New";  // Shift+F4
  // Gives " Fake: root " at the root and " Fake: Inbox " inside the folder.
  std::snprintf(title, sizeof title, " Fake: %s ", panel->dir.empty() ? "root" : panel->dir.c_str());
  Info->StructSize = sizeof(OpenPluginInfo);
  Info->Flags = OPIF_ADDDOTS | OPIF_USEHIGHLIGHTING | OPIF_RAWSELECTION | OPIF_SHOWNAMESONLY;
  Info->CurDir = panel->dir.c_str();
  Info->Format = "Fake";
  Info->PanelTitle = title;
  Info->PanelModesArray = modes;
  Info->PanelModesNumber = 2;
  // The start mode is given as the character '0'.
  Info->StartPanelMode = '0';
  Info->StartSortMode = SM_NAME;
  Info->KeyBar = &keys;
}

CORVANE_EXPORT int SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode) {
  auto* panel = static_cast<Panel*>(hPlugin);
  // Searches may not walk into the plugin's folders.
  if (OpMode & OPM_FIND) return FALSE;
  std::string dir = Dir;
  int mode = 0;
  if (dir == "..") {
    if (panel->level == 0) {
      // ".." at the root asks the host to close the plugin panel.
      info.Control(hPlugin, FCTL_CLOSEPLUGIN, const_cast<char*>(".."));
      return TRUE;
    }
    panel->level = 0;
    panel->dir.clear();
    // Back at the root, switches the panel to the root view mode 0.
    info.Control(hPlugin, FCTL_SETVIEWMODE, &mode);
    return TRUE;
  }
  // "Slow" never opens; WaitForBreak returns FALSE after the wait.
  if (panel->level == 0 && dir == "Slow") return WaitForBreak();
  if (panel->level == 0 && dir == "Inbox") {
    panel->level = 1;
    panel->dir = dir;
    mode = 1;
    // Inside Inbox, switches to view mode 1, the message columns.
    info.Control(hPlugin, FCTL_SETVIEWMODE, &mode);
    return TRUE;
  }
  return FALSE;
}

CORVANE_EXPORT int DeleteFiles(HANDLE, PluginPanelItem* PanelItem, int ItemsNumber, int) {
  std::string question = "Delete " + std::to_string(ItemsNumber) + " messages?";
  const char* items[] = {"Delete", question.c_str(), "Delete", "Keep"};
  // Message returns the index of the pressed button, so only "Delete" gives 0. "Keep" or Esc
  // cancels the whole deletion.
  if (info.Message(info.ModuleNumber, 0, nullptr, items, 4, 2) != 0) return FALSE;
  // Names are only recorded. The Inbox listing hides them the next time GetFindData runs.
  for (int i = 0; i < ItemsNumber; ++i) deleted.push_back(PanelItem[i].FindData.cFileName);
  return TRUE;
}

CORVANE_EXPORT int ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState) {
  // ControlState must match exactly, so a key with extra modifiers is not handled here and FALSE
  // leaves it to the host.
  if (Key == VK_F7 && ControlState == 0) {
    ShowDialog();
    return TRUE;
  }
  if (Key == VK_F4 && ControlState == PKF_SHIFT) {
    ShowMenu();
    return TRUE;
  }
  if (Key == VK_F6 && ControlState == PKF_ALT) {
    RoundTrip(hPlugin);
    return TRUE;
  }
  if (Key == VK_F6 && ControlState == PKF_SHIFT) {
    Progress();
    return TRUE;
  }
  if (Key == 'F' && ControlState == PKF_CONTROL) {
    info.ShowFatalError("Fake - Fatal error", "An unhandled exception occured in ProcessKey.");
    return TRUE;
  }
  return FALSE;
}

CORVANE_EXPORT int GetFiles(HANDLE, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath, int) {
  for (int i = 0; i < ItemsNumber; ++i) {
    // Each item becomes a one-line text file in DestPath named after the item.
    std::string path = std::string(DestPath) + "/" + PanelItem[i].FindData.cFileName;
    std::ofstream out(path, std::ios::binary);
    out << "Message " << PanelItem[i].FindData.cFileName << (Move ? " moved" : " copied") << "\n";
    // A failed write returns 0 at once, and the remaining items are not written.
    if (!out) return 0;
    // A moved message is hidden from the Inbox afterwards.
    if (Move) deleted.push_back(PanelItem[i].FindData.cFileName);
  }
  return 1;
}

CORVANE_EXPORT int PutFiles(HANDLE, PluginPanelItem* PanelItem, int ItemsNumber, int, int) {
  std::string text;
  for (int i = 0; i < ItemsNumber; ++i) {
    // Names are relative to the host's working folder.
    std::ifstream in(PanelItem[i].FindData.cFileName, std::ios::binary);
    // The whole file is read. A file that could not be opened leaves failbit set without eof, and
    // is skipped below.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) continue;
    // Each readable file is listed at the root from now on, and its item is deselected in the
    // host's array.
    extra_files.push_back(PanelItem[i].FindData.cFileName);
    // Builds, for example, "a.txt (5 bytes), b (0 bytes)". The box is shown even when no file was
    // read.
    text += std::string(text.empty() ? "" : ", ") + PanelItem[i].FindData.cFileName + " (" +
            std::to_string(content.size()) + " bytes)";
    PanelItem[i].Flags &= ~PPIF_SELECTED;
  }
  Say("Sent", "Sent " + text);
  return 1;
}

CORVANE_EXPORT int ProcessEvent(HANDLE, int Event, void*) {
  // WaitForBreak watches this counter.
  if (Event == FE_BREAK) ++breaks;
  return FALSE;
}

CORVANE_EXPORT int Configure(int) {
  // Runs the settings menu until Esc.
  Settings();
  return FALSE;
}

}  // extern "C"
