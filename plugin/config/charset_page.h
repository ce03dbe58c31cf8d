// Settings page of the default character sets and the user's own sets.
#pragma once

#include "plugin/config/charset_table.h"

namespace corvane {

// `charsets` is the settings menu's table: it names the built-in sets and holds the
// user's sets (entries 4 to 6) while they are edited.
void CharsetPage(CharsetTable* charsets, const char* item_text);

}  // namespace corvane
