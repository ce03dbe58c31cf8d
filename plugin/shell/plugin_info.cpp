/*
 * Fills the host's plugin-info record from one-entry lists held in file statics: a disks-menu
 * entry numbered by DisksMenuDigit, a plugins-menu entry and a configuration entry, each a message
 * text fetched again on every call.
 */
#include "plugin/shell/plugin_info.h"

#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"

namespace corvane {

namespace {

// The lists live in static storage because the host reads them after the call.
const char* g_disk_menu_strings[1];
int g_disk_menu_numbers[1];
const char* g_plugin_menu_strings[1];
const char* g_config_strings[1];

}  // namespace

void FillPluginInfo(PluginInfo* info) {
  g_disk_menu_strings[0] = Msg(20);
  g_disk_menu_numbers[0] = DisksMenuDigit;
  g_plugin_menu_strings[0] = Msg(145);
  g_config_strings[0] = Msg(111);

  info->StructSize = sizeof(PluginInfo);
  info->Flags = PF_EDITOR;
  info->DiskMenuStrings = g_disk_menu_strings;
  info->DiskMenuNumbers = g_disk_menu_numbers;
  // A count of 0 hides the disks-menu entry while its lists stay filled.
  info->DiskMenuStringsNumber = AddToDisksMenu != 0 ? 1 : 0;
  info->PluginMenuStrings = g_plugin_menu_strings;
  info->PluginMenuStringsNumber = 1;
  info->PluginConfigStrings = g_config_strings;
  info->PluginConfigStringsNumber = 1;
  info->CommandPrefix = nullptr;
}

}  // namespace corvane
