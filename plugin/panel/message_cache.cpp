/*
 * Keeps a deep copy of the last message listing and hands out fresh deep copies of it, so the host
 * frees each array it gets without touching the cache. Saved copies get column arrays with room
 * for ten pointers; handed-out copies get only as many as are filled. SaveListing always clears
 * first, so a failed save leaves the cache empty and Valid 0.
 */
#include "plugin/panel/message_cache.h"

#include <new>

#include "plugin/panel/panel_items.h"
#include "plugin/shell/short_message.h"

namespace corvane {

namespace {

// Copies an item with a column array of its own; copied columns stop at the first
// missing text. The cached copies keep room for ten columns.
bool CopyItem(const PluginPanelItem& source, PluginPanelItem* target, int column_room) {
  *target = source;
  // The shallow copy shared the source's column pointers; they are dropped so the copy never
  // points at the source's texts.
  target->CustomColumnData = nullptr;
  target->CustomColumnNumber = 0;
  int columns = 0;
  // Columns are counted up to the first null: five columns with column 2 null copy just two.
  while (columns < source.CustomColumnNumber && source.CustomColumnData != nullptr &&
         source.CustomColumnData[columns] != nullptr) {
    ++columns;
  }
  // Five filled columns with room 10 give ten zeroed slots; with room 0, exactly five.
  int room = columns > column_room ? columns : column_room;
  if (room == 0) return true;
  char** data = new (std::nothrow) char*[room]();
  if (data == nullptr) return false;
  target->CustomColumnData = data;
  target->CustomColumnNumber = columns;
  for (int i = 0; i < columns; ++i) {
    data[i] = CopyOfText(source.CustomColumnData[i]);
    if (data[i] == nullptr) return false;  // the caller releases what was made
  }
  return true;
}

bool CopyItems(const PluginPanelItem* items, int count, int column_room, PluginPanelItem** out) {
  PluginPanelItem* copies = NewItems(count);
  if (copies == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    if (!CopyItem(items[i], &copies[i], column_room)) {
      // i + 1, so the partly copied item is freed as well.
      FreeItems(copies, i + 1);
      return false;
    }
  }
  *out = copies;
  return true;
}

}  // namespace

void MessageCache::Clear() {
  FreeItems(Items, ItemCount);
  Items = nullptr;
  ItemCount = 0;
  Valid = 0;
}

int MessageCache::SaveListing(const PluginPanelItem* items, int count) {
  Clear();
  // A negative count, or a null array with a positive count, leaves the cache empty.
  if (count < 0 || (count > 0 && items == nullptr)) return 0;
  PluginPanelItem* copies = nullptr;
  if (!CopyItems(items, count, 10, &copies)) return 0;
  Items = copies;
  ItemCount = count;
  Valid = 1;
  return Valid;
}

int MessageCache::LoadListing(PluginPanelItem** items, int* count) {
  if (!Valid) return 0;
  ShortMessage status(212);
  PluginPanelItem* copies = nullptr;
  // When this copy fails, the cache itself stays valid for the next call.
  if (!CopyItems(Items, ItemCount, 0, &copies)) return 0;
  *items = copies;
  *count = ItemCount;
  return 1;
}

}  // namespace corvane
