/*
 * Keeps FetchedMessage slots indexed by sequence number while a listing is fetched in chunks.
 * EXISTS, EXPUNGE and FETCH responses are applied in arrival order. FetchListing asks for
 * kListingChunk messages at a time and feeds every response to Apply. It then uses
 * TakeExpungedUpTo to step back by the numbers that shifted down, so no message is skipped. Slots
 * grow only up to `most`.
 */
#include "plugin/net/imap_listing_fetch.h"

#include <utility>

namespace corvane {

MessageSlots::MessageSlots(long count, long most) : most_(most) {
  slots_.resize(static_cast<size_t>(count < 0 ? 0 : count));
}

void MessageSlots::Apply(const ImapResponse& response) {
  if (response.IsNumbered("EXPUNGE")) {
    const uint64_t number = response.values[0].number;
    if (number >= 1 && number <= slots_.size()) {
      // Erasing shifts every later slot down one, mirroring the renumbering that EXPUNGE implies.
      slots_.erase(slots_.begin() + static_cast<long>(number - 1));
      expunged_.push_back(static_cast<long>(number));
    }
    return;
  }
  if (response.IsNumbered("EXISTS")) {
    uint64_t exists = response.values[0].number;
    if (exists > static_cast<uint64_t>(most_)) exists = static_cast<uint64_t>(most_);
    // EXISTS only grows the table, capped at most_; a smaller count leaves the slots as they are.
    if (exists > slots_.size()) slots_.resize(exists);
    return;
  }
  if (!response.IsNumbered("FETCH")) return;
  const uint64_t number = response.values[0].number;
  if (number < 1 || number > slots_.size()) return;
  FetchedMessage& slot = slots_[number - 1];
  FetchedMessage answer;
  // Parsed into a scratch copy first so its UID can be compared before the slot is touched.
  if (!ReadFetchAnswer(response, &answer)) return;
  // Another message under the number: what the slot held was of the one before.
  if (slot.uid != 0 && answer.uid != 0 && answer.uid != slot.uid) slot = FetchedMessage{};
  // The second read merges into the slot, so split answers of one message add up.
  ReadFetchAnswer(response, &slot);
}

long MessageSlots::TakeExpungedUpTo(long number) {
  long count = 0;
  for (long expunged : expunged_) {
    if (expunged <= number) {
      ++count;
      // For number 10 with 4 then 9 expunged, 4 counts and number drops to 9, then 9 counts too,
      // returning 2.
      --number;  // the numbers after it moved down by one
    }
  }
  expunged_.clear();
  return count;
}

bool FetchListing(IMAP* imap, MessageSlots* slots, const char* items,
                  const std::function<void(long)>& progress) {
  long next = 1;
  while (next <= slots->size()) {
    const long last = next + kListingChunk - 1 < slots->size() ? next + kListingChunk - 1 : slots->size();
    const int result = imap->FetchMessages(next, last, items);
    // NO or BAD answers do not end the listing; only a lost connection or lack of memory does.
    if (!imap->ConnectionWorks() || result == kImapConnectionFailed || result == kImapNoMemory) {
      return false;
    }
    for (const ImapResponse& response : imap->Responses()) slots->Apply(response);
    // What an EXPUNGE took from the range moved the rest of it down.
    next = last + 1 - slots->TakeExpungedUpTo(last);
    if (progress) progress(next - 1);
  }
  return true;
}

}  // namespace corvane
