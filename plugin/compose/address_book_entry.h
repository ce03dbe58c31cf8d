// The dialog that edits one address-book entry.
#pragma once

#include "plugin/compose/address_book_file.h"

namespace corvane {

// Shows the entry under the title of message `title` (128 edit, 129 new). Only the OK
// button stores the three fields, each cut to 79 characters; gives whether it did.
bool EditEntry(int title, AddressEntry* entry);

}  // namespace corvane
