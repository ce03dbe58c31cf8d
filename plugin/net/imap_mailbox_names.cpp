/*
 * Turns parsed LIST, LSUB and STATUS responses into mailbox records and counts. ReadListAnswer
 * checks the shape of the values (a flag list, a delimiter, a name, and perhaps an extended list)
 * before it writes anything. ReadStatusAnswer reads the counts from the list that ends the answer,
 * looking each one up with PairValue. CountOf turns a missing or non-numeric count into -1.
 */
#include "plugin/net/imap_mailbox_names.h"

#include <climits>
#include <strings.h>

namespace corvane {
namespace {

long CountOf(const ImapValue& list, const char* name) {
  const ImapValue* value = PairValue(list, name);
  if (value == nullptr || !value->IsNumber()) return -1;
  // A count above LONG_MAX is clamped to LONG_MAX, so a huge count never turns negative and reads
  // as missing.
  return value->number > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(value->number);
}

}  // namespace

bool ListedMailbox::HasFlag(const char* flag) const {
  for (const std::string& have : flags) {
    if (strcasecmp(have.c_str(), flag) == 0) return true;
  }
  return false;
}

bool ReadListAnswer(const ImapResponse& response, ListedMailbox* mailbox) {
  if (!response.IsNamed("LIST") && !response.IsNamed("LSUB")) return false;
  const std::vector<ImapValue>& values = response.values;
  // A server with extended LIST may add a list of extended data after the name.
  const bool extended = values.size() == 5 && values[4].IsList();
  if ((values.size() != 4 && !extended) || !values[1].IsList() || !values[3].IsText()) return false;
  const ImapValue& delimiter = values[2];
  if (!delimiter.IsNil() && !(delimiter.IsString() && delimiter.text.size() == 1)) return false;
  // The output is written only after every check has passed, so a false return leaves *mailbox as
  // it was.
  mailbox->flags.clear();
  for (const ImapValue& flag : values[1].items) {
    if (flag.IsText()) mailbox->flags.push_back(flag.text);
  }
  // NIL gives '\0'; otherwise the check above has ensured the text is exactly one byte.
  mailbox->delimiter = delimiter.IsNil() ? '\0' : delimiter.text[0];
  mailbox->name = values[3].text;
  return true;
}

bool ReadStatusAnswer(const ImapResponse& response, MailboxCounts* counts, std::string* name) {
  if (!response.IsNamed("STATUS") || response.values.size() < 3 || !response.values.back().IsList()) {
    return false;
  }
  const ImapValue& list = response.values.back();
  counts->messages = CountOf(list, "MESSAGES");
  counts->recent = CountOf(list, "RECENT");
  counts->unseen = CountOf(list, "UNSEEN");
  const ImapValue* messages = PairValue(list, "MESSAGES");
  // messages_text holds MESSAGES only when its value is text; otherwise it is emptied.
  counts->messages_text = messages != nullptr && messages->IsText() ? messages->text : std::string();
  if (name != nullptr) {
    name->clear();
    // With more than three values the name came in pieces, so it is left empty rather than joined.
    if (response.values.size() == 3 && response.values[1].IsText()) *name = response.values[1].text;
  }
  return true;
}

}  // namespace corvane
