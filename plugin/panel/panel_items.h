// Panel items as the listing hands them to the host: each item owns its column
// array and every text in it, taken zero-filled from the heap, and FreeFindData
// gives them back.
#pragma once

#include <cstddef>

#include "api/plugin_api.h"

namespace corvane {

// A zero-filled text of `capacity` bytes holding as much of `initial` as fits.
char* NewText(size_t capacity, const char* initial);
// A copy of a text, exactly as long as it needs.
char* CopyOfText(const char* text);

// Gives the item a column array of `count` texts with the given capacities and
// initial values. False when memory ran out (the item then has no columns).
bool AllocateColumns(PluginPanelItem* item, int count, const size_t* capacities, const char* const* initial);
// Replaces column `index` by a copy of `text` (the old text is released).
bool ReplaceColumn(PluginPanelItem* item, int index, const char* text);
void FreeColumns(PluginPanelItem* item);
// Releases every item's columns and then the array, as FreeFindData does.
void FreeItems(PluginPanelItem* items, int count);
// The most items a listing holds: beyond it an array of items alone takes gigabytes.
inline constexpr int kMostListedItems = 1000000;

// A zero-filled array with room for `count` items and one more (so never empty), or
// null when the count is negative, above kMostListedItems, or the memory is not there.
PluginPanelItem* NewItems(int count);

// Tells the user once that a listing of `count` items could not be built (not while
// the host searches, OPM_FIND in op_mode).
void ShowListingFailure(int count, int op_mode);

}  // namespace corvane
