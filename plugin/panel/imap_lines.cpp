/*
 * Tells untagged and FETCH responses apart by the leading tokens of the session's current Line. It
 * also pulls one item's value out of a FETCH line's parenthesised list by walking the response
 * line by line.
 */
#include "plugin/panel/imap_lines.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

bool IsUntaggedLine(IMAP* imap, const char* word) {
  if (!imap->GetToken(0) || std::strcmp(imap->Token, "*") != 0) return false;
  return imap->GetToken(1) && CompareNoCase(imap->Token, word) == 0;
}

bool IsFetchLineOf(IMAP* imap, int number) {
  if (!imap->GetToken(0) || std::strcmp(imap->Token, "*") != 0) return false;
  // An empty token 1 is turned away before LeadingNumber reads it.
  if (!imap->GetToken(1) || imap->Token[0] == '\0' || LeadingNumber(imap->Token) != number) return false;
  return imap->GetToken(2) && std::strcmp(imap->Token, "FETCH") == 0;
}

bool FetchItemValue(IMAP* imap, int number, const char* item, char* value, size_t capacity) {
  for (int line = 0; imap->GetLine(line); ++line) {
    if (!IsFetchLineOf(imap, number) || !imap->GetToken(3)) continue;
    // The list in token 3 becomes the session's Line, so the GetToken calls below split its
    // contents; the original Line is overwritten.
    CopyText(imap->Line, imap->Token);
    UpperAscii(imap->Line);
    // Only the list's first name and value pair is compared, and after upper-casing `item` matches
    // only when given in capitals.
    if (imap->GetToken(0) && std::strcmp(imap->Token, item) == 0 && imap->GetToken(1)) {
      CopyText(value, capacity, imap->Token);
      return true;
    }
  }
  return false;
}

}  // namespace corvane
