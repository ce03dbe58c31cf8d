// The last message listing of a panel, served again while nothing has changed, so the
// host's frequent re-reads of the panel cost no round trips to the server.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

class MessageCache {
 public:
  MessageCache() = default;
  ~MessageCache() { Clear(); }
  MessageCache(const MessageCache&) = delete;
  MessageCache& operator=(const MessageCache&) = delete;

  // Keeps a copy of the listing. When memory runs out the cache stays empty. Gives Valid.
  int SaveListing(const PluginPanelItem* items, int count);
  // Hands out a new copy (count + 1 items, the columns copied) while a status window
  // is shown. 0 when there is nothing to serve or memory ran out.
  int LoadListing(PluginPanelItem** items, int* count);
  void Clear();

  int Valid = 0;
  PluginPanelItem* Items = nullptr;
  int ItemCount = 0;
};

}  // namespace corvane
