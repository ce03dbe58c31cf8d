// The host's GetFindData and FreeFindData: each level of the panel as an array of
// panel items. Message lists are kept in the panel's cache and served from there
// until something changes them.
#pragma once

#include <cstddef>

#include "api/plugin_api.h"

namespace corvane {

class Corvane;

// Column counts of the items.
inline constexpr int kMailboxColumns = 1;
inline constexpr int kPop3MessageColumns = 4;   // sender, date, subject, header block
inline constexpr int kFolderColumns = 4;        // flags, MESSAGES, RECENT, UNSEEN
inline constexpr int kImapMessageColumns = 5;   // sender, date, subject, UID, header block
inline constexpr size_t kUidColumnSize = 41;
inline constexpr size_t kCountColumnSize = 11;  // a 32-bit count whole, and its end

// TRUE, also when the server could not be read (the listing is then empty); FALSE
// only when the item array could not be had.
int GetFindDataOf(Corvane* panel, PluginPanelItem** items, int* count, int op_mode);
void FreeFindDataOf(PluginPanelItem* items, int count);

}  // namespace corvane
