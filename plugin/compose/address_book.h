// The address book: a host menu over the entries of the address-book file, for
// picking recipients or for managing the entries. The file is read when the menu
// opens and written back when it closes.
#pragma once

#include <cstddef>

namespace corvane {

// Capacity of a recipients text: at most 511 characters.
inline constexpr size_t kRecipientsSize = 512;

// With `recipients` (a text of kRecipientsSize bytes) the book picks: the text is
// emptied, and on Enter receives the checked entries, or else the current one, as
// "name <address>" joined by ";". Without it the book is managed: Enter and F4 edit,
// F7 adds, F8 deletes or restores. Space checks an entry when picking.
void AddressBook(char* recipients);

}  // namespace corvane
