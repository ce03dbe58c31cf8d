// Settings page of the address book's file format and sort order.
#pragma once

namespace corvane {

void AddressBookPage(const char* item_text);

}  // namespace corvane
