// The plugin's configuration: a menu of six settings pages.
#pragma once

#include "plugin/config/charset_table.h"

namespace corvane {

// Shows the menu until Esc, running the chosen page and coming back to it each time.
// `charsets` is the menu's own table, which the character-set page edits.
void SettingsMenu(CharsetTable* charsets);

}  // namespace corvane
