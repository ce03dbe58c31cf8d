// Reading the panel's answers out of an IMAP4 response, line by line and token by token.
#pragma once

#include "plugin/net/imap.h"

namespace corvane {

// True when the session's Line is an untagged response of that kind: token 0 is "*"
// and token 1 is `word` in any case.
bool IsUntaggedLine(IMAP* imap, const char* word);

// The FETCH line of message `number`: token 0 "*", token 1 the number, token 2 "FETCH".
bool IsFetchLineOf(IMAP* imap, int number);

// The number after `item` in the parenthesised list of the FETCH line of message
// `number` (for example RFC822.SIZE or UID) copied into `value`; false when absent.
bool FetchItemValue(IMAP* imap, int number, const char* item, char* value, size_t capacity);

}  // namespace corvane
