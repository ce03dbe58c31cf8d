// A folder's messages fetched for the listing in a few commands: FETCH over ranges of
// sequence numbers, each answer put in the slot its sequence number names (answers
// come in any order), the slots kept in step with what the server reports meanwhile:
// EXPUNGE removes a slot and renumbers those after it, EXISTS adds slots that the
// following ranges fetch.
#pragma once

#include <functional>
#include <vector>

#include "plugin/net/imap.h"
#include "plugin/net/imap_fetch_items.h"

namespace corvane {

// Messages fetched by one command at most: the answers of a very large folder come in
// pieces of bounded size, each with its progress step.
inline constexpr long kListingChunk = 500;

class MessageSlots {
 public:
  explicit MessageSlots(long count, long most = 0x7fffffff);
  long size() const { return static_cast<long>(slots_.size()); }
  // Message `number` (from 1).
  const FetchedMessage& at(long number) const { return slots_[static_cast<size_t>(number - 1)]; }
  // Takes one response of the server; FETCH answers outside the slots are left out.
  void Apply(const ImapResponse& response);
  // EXPUNGE answers since the last call that named a number up to `number`.
  long TakeExpungedUpTo(long number);

 private:
  std::vector<FetchedMessage> slots_;
  std::vector<long> expunged_;  // numbers of the EXPUNGE answers since TakeExpungedUpTo
  long most_;
};

// Fetches `items` ("(UID RFC822.SIZE ...)") of every slot, kListingChunk messages a
// command; progress(done) after each. False when the connection broke (the break key,
// a time-out) or an answer broke a limit; a range the server refused keeps its slots
// empty and the listing goes on.
bool FetchListing(IMAP* imap, MessageSlots* slots, const char* items,
                  const std::function<void(long)>& progress);

}  // namespace corvane
