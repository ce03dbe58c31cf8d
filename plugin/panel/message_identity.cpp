#include "plugin/panel/message_identity.h"

#include "plugin/panel/imap_lines.h"
#include "plugin/shell/text.h"

namespace corvane {

bool MessageHasUid(IMAP* imap, int number, long uid) {
  char value[24];
  return imap->Fetch(number, "UID", 0, 0, nullptr) == 0 && FetchItemValue(imap, number, "UID", value, sizeof(value)) &&
         LeadingNumber(value) == uid;
}

}  // namespace corvane
