/*
 * Turns parsed "* n FETCH (...)" responses into the fields of one message. ReadFetchAnswer walks
 * the parenthesized list as name and value pairs, matching atom names in any case. It fills only
 * items whose value has the expected kind, so fields missing from one response keep what an
 * earlier call stored. FetchItem returns the raw value of one named item through PairValue.
 */
#include "plugin/net/imap_fetch_items.h"

#include <climits>
#include <strings.h>

namespace corvane {
namespace {

long AsLong(const ImapValue& value) {
  // Clamps the unsigned wire number to LONG_MAX so a huge sequence number or UID cannot wrap to a
  // negative long.
  return value.number > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(value.number);
}

// The header items: the whole header, or the fields asked for.
bool IsHeaderItem(const std::string& name) {
  // Comparing only the first 11 characters also accepts BODY[HEADER.FIELDS (...)] and similar
  // header sections.
  return strcasecmp(name.c_str(), "RFC822.HEADER") == 0 || strncasecmp(name.c_str(), "BODY[HEADER", 11) == 0;
}

}  // namespace

bool FetchedMessage::HasFlag(const char* flag) const {
  for (const std::string& have : flags) {
    if (strcasecmp(have.c_str(), flag) == 0) return true;
  }
  return false;
}

bool ReadFetchAnswer(const ImapResponse& response, FetchedMessage* message) {
  if (!response.IsNumbered("FETCH") || response.values.size() != 3 || !response.values[2].IsList()) {
    return false;
  }
  message->number = AsLong(response.values[0]);
  const std::vector<ImapValue>& items = response.values[2].items;
  // Items come as name, value pairs; i + 1 < size drops a trailing name that has no value, so 5
  // items yield pairs at 0 and 2 only.
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const ImapValue& name = items[i];
    const ImapValue& value = items[i + 1];
    if (name.kind != ImapKind::kAtom) continue;
    const char* word = name.text.c_str();
    if (strcasecmp(word, "UID") == 0 && value.IsNumber()) {
      message->uid = AsLong(value);
    } else if (strcasecmp(word, "RFC822.SIZE") == 0 && value.IsNumber()) {
      message->size = value.number > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value.number);
    } else if (strcasecmp(word, "FLAGS") == 0 && value.IsList()) {
      message->has_flags = true;
      // Cleared first so a later FLAGS list replaces the earlier one instead of merging with it.
      message->flags.clear();
      for (const ImapValue& flag : value.items) {
        if (flag.IsText()) message->flags.push_back(flag.text);
      }
    } else if (strcasecmp(word, "INTERNALDATE") == 0 && value.IsString()) {
      message->internal_date = value.text;
    } else if (IsHeaderItem(name.text) && (value.IsString() || value.IsNil())) {
      message->has_header = true;
      // A NIL header still marks the header as answered, with empty text.
      message->header = value.IsNil() ? std::string() : value.text;
    }
  }
  return true;
}

const ImapValue* FetchItem(const ImapResponse& response, const char* name) {
  if (!response.IsNumbered("FETCH") || response.values.size() != 3) return nullptr;
  return PairValue(response.values[2], name);
}

}  // namespace corvane
