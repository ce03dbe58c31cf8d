// How many terminal cells a character takes: two for wide East Asian characters and
// emoji, none for combining marks and zero-width characters, one for the rest. The
// table is our own and does not depend on the process's locale.
#pragma once

#include <string_view>

namespace host {

int GlyphWidth(char32_t glyph);
int DisplayWidth(std::u32string_view text);

}  // namespace host
