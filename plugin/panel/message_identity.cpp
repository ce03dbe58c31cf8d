/*
 * Checks that a listing number still names the same IMAP message.
 */
#include "plugin/panel/message_identity.h"

namespace corvane {

bool MessageHasUid(IMAP* imap, int number, long uid) {
  long found = 0;
  // A failed fetch counts as a mismatch.
  return imap->FetchUid(number, &found) == 0 && found == uid;
}

}  // namespace corvane
