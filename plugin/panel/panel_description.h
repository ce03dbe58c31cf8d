// What the panel tells the host about itself: title, current directory, the three
// view modes with their columns and titles, and the key bar of the level.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class Corvane;

// View modes.
inline constexpr int kMailboxListMode = 0;
inline constexpr int kMessageListMode = 1;
inline constexpr int kFolderListMode = 2;

// Storage the host reads after GetOpenPluginInfo has returned.
struct PanelDescription {
  char Title[128];
  PanelMode Modes[3];
  const char* MailboxTitles[2];
  // One title per column of the message list; columns after the fifth have none.
  const char* MessageTitles[64];
  char MessageTypes[5][16];
  const char* FolderTitles[5];
  // Column widths of the folder list, widened by the last listing to its longest count.
  char FolderWidths[32] = {};
  KeyBarTitles KeyBar;
};

// Fills the host's record for the panel's current state.
void GetPanelInfo(Corvane* panel, OpenPluginInfo* info);

// Widens the count columns of the folder list so that every count of these folders
// shows whole.
void FitFolderColumns(PanelDescription* description, const PluginPanelItem* folders, int count);

// The titles of the message list's columns from the Columns setting.
void MessageColumnTitles(const char* columns, const char* (&titles)[64]);

}  // namespace corvane
