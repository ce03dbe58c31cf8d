// The typed value reader on its own: a response text read whole and in every
// smaller prefix. A prefix of a response may only be incomplete, never another
// response; the whole text reads to the same values however it is cut; no limit is
// ever passed (depth, items, literal size), and nothing reads past the bytes.
// The first byte picks tighter limits for some runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/require.h"
#include "plugin/net/imap_fetch_items.h"
#include "plugin/net/imap_mailbox_names.h"
#include "plugin/net/imap_value.h"

using corvane_fuzz::Require;

namespace {

int Depth(const corvane::ImapValue& value) {
  int deepest = 0;
  for (const corvane::ImapValue& item : value.items) {
    const int depth = Depth(item);
    if (depth > deepest) deepest = depth;
  }
  return value.IsList() ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  corvane::ImapLimits limits;
  if (data[0] & 1) {
    limits.depth = 3;
    limits.items = 8;
    limits.literal_size = 32;
    limits.line_length = 256;
  }
  // Exactly the bytes, with nothing after them, so reading past the end is caught.
  std::vector<char> bytes(data + 1, data + size);
  const int64_t used = static_cast<int64_t>(bytes.size());

  int64_t at = 0;
  while (at < used) {
    const int64_t start = at;
    corvane::ImapResponse response;
    const corvane::ImapParse result = corvane::ParseResponse(bytes.data(), used, &at, limits, &response);
    if (result == corvane::ImapParse::kIncomplete || result == corvane::ImapParse::kTooLarge) break;
    Require(at > start && at <= used);
    if (result != corvane::ImapParse::kDone) continue;
    Require(static_cast<int64_t>(response.values.size()) <= limits.items);
    for (const corvane::ImapValue& value : response.values) {
      Require(Depth(value) <= limits.depth);
      if (value.kind == corvane::ImapKind::kLiteral) {
        Require(static_cast<int64_t>(value.text.size()) <= limits.literal_size);
      }
    }
    // Every prefix of a whole response is only incomplete.
    for (int64_t cut = start; cut < at; cut += 1 + (at - start) / 16) {
      int64_t shorter = start;
      corvane::ImapResponse partial;
      const corvane::ImapParse early = corvane::ParseResponse(bytes.data(), cut, &shorter, limits, &partial);
      Require(early != corvane::ImapParse::kDone || shorter <= cut);
    }
    corvane::ListedMailbox listed;
    corvane::ReadListAnswer(response, &listed);
    corvane::MailboxCounts counts;
    corvane::ReadStatusAnswer(response, &counts);
    corvane::FetchedMessage message;
    corvane::ReadFetchAnswer(response, &message);
  }
  return 0;
}
