/*
 * Heap helpers for the PluginPanelItem arrays a listing hands to the host. Texts, column arrays
 * and item arrays are all taken with nothrow new and zero-filled, so a shortage shows up as null
 * rather than an exception. FreeColumns and FreeItems give them back with delete[] in the same
 * shapes.
 */
#include "plugin/panel/panel_items.h"

#include <cstring>
#include <new>

#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/text.h"

namespace corvane {

char* NewText(size_t capacity, const char* initial) {
  // A capacity of 0 becomes 1 so the text always has room for its terminator.
  if (capacity == 0) capacity = 1;
  char* text = new (std::nothrow) char[capacity]();
  if (text != nullptr && initial != nullptr) CopyText(text, capacity, initial);
  return text;
}

char* CopyOfText(const char* text) {
  // A null text is copied as an empty one-byte string.
  if (text == nullptr) text = "";
  return NewText(std::strlen(text) + 1, text);
}

bool AllocateColumns(PluginPanelItem* item, int count, const size_t* capacities, const char* const* initial) {
  // The old columns go first, so on any failure below the item has none.
  FreeColumns(item);
  char** columns = new (std::nothrow) char*[count]();
  if (columns == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    columns[i] = NewText(capacities[i], initial != nullptr ? initial[i] : nullptr);
    if (columns[i] == nullptr) {
      // Texts made before the failure are released along with the array itself.
      for (int k = 0; k < i; ++k) delete[] columns[k];
      delete[] columns;
      return false;
    }
  }
  item->CustomColumnData = columns;
  item->CustomColumnNumber = count;
  return true;
}

bool ReplaceColumn(PluginPanelItem* item, int index, const char* text) {
  if (item->CustomColumnData == nullptr || index < 0 || index >= item->CustomColumnNumber) return false;
  char* copy = CopyOfText(text);
  if (copy == nullptr) return false;
  // The old text goes only after the copy succeeded, so a failed copy leaves the column unchanged.
  delete[] item->CustomColumnData[index];
  item->CustomColumnData[index] = copy;
  return true;
}

void FreeColumns(PluginPanelItem* item) {
  if (item->CustomColumnData != nullptr) {
    for (int i = 0; i < item->CustomColumnNumber; ++i) delete[] item->CustomColumnData[i];
    delete[] item->CustomColumnData;
  }
  // The reset happens even when there was no array, so a second FreeColumns does nothing harmful.
  item->CustomColumnData = nullptr;
  item->CustomColumnNumber = 0;
}

void FreeItems(PluginPanelItem* items, int count) {
  if (items == nullptr) return;
  for (int i = 0; i < count; ++i) FreeColumns(&items[i]);
  delete[] items;
}

PluginPanelItem* NewItems(int count) {
  if (count < 0 || count > kMostListedItems) return nullptr;
  // Counted in size_t: a count a server announced may be the largest int.
  return new (std::nothrow) PluginPanelItem[static_cast<size_t>(count) + 1]();
}

void ShowListingFailure(int count, int op_mode) {
  // Nothing is shown while the host searches.
  if ((op_mode & OPM_FIND) != 0) return;
  char text[128];
  FormatMsg(text, sizeof(text), 304, "Not enough memory for a list of %d messages.", count);
  ShowError(text);
}

}  // namespace corvane
