/*
 * Helpers shared by the settings pages: they read and write values under CommonPath in the store,
 * convert between settings and dialog item data, and title and show a page. Reads fall back to the
 * given default when the value is missing.
 */
#include "plugin/config/settings_page.h"

#include "plugin/shell/host_ui.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {
// The store's functions take this root but open their keys by path alone.
const uint32_t kRoot = HKEY_CURRENT_USER_ROOT;
}  // namespace

void ReadCommonString(const char* name, char* buffer, size_t read_size, const char* default_text) {
  // ReadString takes the default before the buffer size, unlike this function.
  ReadString(kRoot, CommonPath, "", name, buffer, default_text, read_size);
}

void ReadCommonInt(const char* name, int* value, int default_value) {
  ReadInt(kRoot, CommonPath, "", name, value, default_value);
}

void WriteCommonString(const char* name, const char* text) { WriteString(kRoot, CommonPath, "", name, text); }

void WriteCommonInt(const char* name, int value) { WriteInt(kRoot, CommonPath, "", name, value); }

void FillItemDigit(FarDialogItem* item, int value) { FormatText(item->Data, sizeof(item->Data), "%1d", value); }

void FillItemNumber(FarDialogItem* item, int value) { FormatText(item->Data, sizeof(item->Data), "%d", value); }

void FillItemText(FarDialogItem* item, const char* text) { CopyText(item->Data, text); }

// The leading number of the item's text, converted to int.
int ItemNumber(const FarDialogItem& item) { return static_cast<int>(LeadingNumber(item.Data)); }

int ItemChecked(const FarDialogItem& item) { return item.Param.Selected ? 1 : 0; }

int ShowSettingsPage(const char* item_text, FarDialogItem* items, int count, int width, int height) {
  // Sized like a menu item's text, because item_text is one.
  char suffix[sizeof(FarMenuItem::Text)];
  CopyText(suffix, item_text);
  LowerAscii(suffix);
  // For example, the menu text "Files" gives "<message 111>: files".
  FormatText(items[0].Data, sizeof(items[0].Data), "%s: %s", Msg(111), suffix);
  // Passing -1 for both positions centres the page.
  return Startup.Dialog(Startup.ModuleNumber, -1, -1, width, height, "PluginSettings", items, count);
}

}  // namespace corvane
