/*
 * Splits a recipient list into entries and pulls the bare address out of one.
 */
#include "plugin/compose/recipients.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

bool NextRecipientEntry(const char** cursor, char* entry, size_t capacity) {
  const char* start = *cursor;
  if (start == nullptr) return false;
  // "a@x;;b@y;" gives "a@x", an empty entry and "b@y"; the empty tail then ends the list and the
  // cursor becomes null.
  const char* semicolon = std::strchr(start, ';');
  if (semicolon == nullptr) {
    *cursor = nullptr;
    if (*start == '\0') return false;
    CopyText(entry, capacity, start);
    return true;
  }
  CopyTextN(entry, capacity, start, static_cast<size_t>(semicolon - start));
  *cursor = semicolon + 1;
  return true;
}

bool ExtractAddress(const char* entry, char (&address)[kAddressSize]) {
  address[0] = '\0';
  if (std::strchr(entry, '@') == nullptr) return false;
  const char* text = entry;
  if (const char* quote = std::strchr(entry, '"')) {
    if (const char* second = std::strchr(quote + 1, '"')) {
      text = second + 1;
      if (std::strchr(text, '@') == nullptr) return false;
    }
  }
  const char* open = std::strchr(text, '<');
  const char* close = std::strchr(text, '>');
  if (open == nullptr && close == nullptr) {
    CopyText(address, text);
    return true;
  }
  const char* at = std::strchr(text, '@');
  if (open == nullptr || close == nullptr || !(open < at && at < close)) return false;
  CopyTextN(address, sizeof(address), open + 1, static_cast<size_t>(close - open - 1));
  return true;
}

}  // namespace corvane
