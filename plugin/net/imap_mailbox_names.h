// The untagged answers that name mailboxes (LIST, LSUB and STATUS) read from typed
// responses. A name may have come as an atom, a quoted string or a literal; the value
// reader has already undone the quoting.
#pragma once

#include <string>
#include <vector>

#include "plugin/net/imap_value.h"

namespace corvane {

// A LIST or LSUB answer: its flags, its hierarchy delimiter (0 for NIL) and the name.
struct ListedMailbox {
  std::vector<std::string> flags;
  char delimiter = '\0';
  std::string name;

  // A flag such as "\\Noselect", in any case.
  bool HasFlag(const char* flag) const;
};

// True when the response is "* LIST" or "* LSUB" with flags, delimiter and a name (and
// perhaps the extended data a LIST with selection or return options may add).
bool ReadListAnswer(const ImapResponse& response, ListedMailbox* mailbox);

// MESSAGES, RECENT and UNSEEN of a STATUS answer; -1 where the answer lacks one.
struct MailboxCounts {
  long messages = -1;
  long recent = -1;
  long unseen = -1;
  std::string messages_text;  // MESSAGES as written, for telling a count that is no number
};

// True when the response is a "* STATUS" answer. The counts come from the list that
// ends it, whatever stands before: some servers send a name with blanks unquoted. The
// name, when it came as one value, goes to *name (may be null).
bool ReadStatusAnswer(const ImapResponse& response, MailboxCounts* counts, std::string* name = nullptr);

}  // namespace corvane
