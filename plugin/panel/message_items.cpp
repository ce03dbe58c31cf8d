/*
 * Builds panel items for messages whose header is not read yet. A shared helper names the item
 * from its number and sets its size, then each protocol allocates its own columns with their
 * capacities and starting texts.
 */
#include "plugin/panel/message_items.h"

#include "plugin/panel/header_columns.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/panel_items.h"
#include "plugin/shell/message_file_name.h"

namespace corvane {

namespace {

void NameItem(PluginPanelItem* item, int number, int size) {
  MessageFileName(item->FindData.cFileName, sizeof(item->FindData.cFileName), number);
  item->FindData.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  // A negative size shows as 0; only the low size word is set here.
  item->FindData.nFileSizeLow = static_cast<uint32_t>(size < 0 ? 0 : size);
}

}  // namespace

bool MakePop3MessageItem(PluginPanelItem* item, int number, int size) {
  NameItem(item, number, size);
  // The last column, the header block, starts empty with room for one byte.
  const size_t capacities[] = {kSenderColumnSize, kDateColumnSize, kSubjectColumnSize, 1};
  const char* initial[] = {"?", "?", "?", ""};
  return AllocateColumns(item, kPop3MessageColumns, capacities, initial);
}

bool MakeImapMessageItem(PluginPanelItem* item, int number) {
  // IMAP items get no size here and start at 0.
  NameItem(item, number, 0);
  const size_t capacities[] = {kSenderColumnSize, kDateColumnSize, kSubjectColumnSize, kUidColumnSize, 1};
  const char* initial[] = {"?", "?", "?", "0", ""};
  return AllocateColumns(item, kImapMessageColumns, capacities, initial);
}

}  // namespace corvane
