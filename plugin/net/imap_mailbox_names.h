// Reading the untagged answers that name mailboxes (LIST, LSUB and STATUS) as the
// IMAP4 grammar writes them. A name may come as an atom, as a quoted string with its
// backslash escapes, or as a literal: "{n}", the line end, then n bytes on their own,
// which may hold anything, a double quote or a line break included. An answer therefore
// runs from its "*" over the literals in it to the end of its last line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

// One answer of a response: [start, end) without its final line end; `next` is where
// the following answer begins.
struct ResponseAnswer {
  int64_t start;
  int64_t end;
  int64_t next;
};

// The answer that begins at `offset`, literals included; false when the response has
// ended there. A literal cut off by the end of the response ends the answer there.
bool AnswerAt(const char* response, int64_t used, int64_t offset, ResponseAnswer* answer);

enum class NameRead {
  kRead,     // the name is in the text, *at is past it
  kMissing,  // no name stands there, or it is cut off
  kTooLong,  // the name does not fit the capacity; nothing usable was read
};

// Reads the astring at text[*at] (an atom, a quoted string or a literal), within
// [text, text + length), into value (zero-terminated). Atoms end at a blank, a
// parenthesis or the end.
NameRead ReadAstring(const char* text, int64_t length, int64_t* at, char* value, size_t capacity);

// A LIST or LSUB answer: its flags (the text between the parentheses), its hierarchy
// delimiter (0 for NIL) and the mailbox name.
struct ListedMailbox {
  char flags[256];
  char delimiter;
  char name[1024];
};

// True when [text, text + length) is "* LIST" or "* LSUB" (in any case) with flags,
// delimiter and a name that could be read whole.
bool ReadListAnswer(const char* text, int64_t length, ListedMailbox* mailbox);

// True when [text, text + length) is a "* STATUS" answer. Its counts are taken from the
// parenthesised list that ends the answer, whatever stands before it: some servers send
// a name with blanks unquoted. Each count is -1 when the list does not hold it.
struct MailboxCounts {
  long messages;
  long recent;
  long unseen;
};
bool ReadStatusAnswer(const char* text, int64_t length, MailboxCounts* counts);

}  // namespace corvane
