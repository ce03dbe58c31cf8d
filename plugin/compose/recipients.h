// Recipient lists as the user types them: entries separated by ";", each a bare
// address or a display name with the address in angle brackets.
#pragma once

#include <cstddef>

namespace corvane {

inline constexpr size_t kAddressSize = 80;  // at most 79 characters

// The next entry of the list at *cursor, as it stands (not trimmed), into `entry`;
// *cursor moves on. An empty last entry (a trailing ";") is no entry. False when the
// list has no more. Start with *cursor at the list.
bool NextRecipientEntry(const char** cursor, char* entry, size_t capacity);

// The bare address in one entry, cut to 79 characters; false when there is none: no
// "@", or "<" and ">" not both present in that order around the first "@". Text up
// to a second double quote is a display name and is passed over.
bool ExtractAddress(const char* entry, char (&address)[kAddressSize]);

}  // namespace corvane
