// What a byte of the console code page looks like on a UTF-8 terminal, and back:
// plugins draw in CP866, whose box-drawing and block bytes (0xB3, 0xDB...) are shown
// as the matching Unicode characters.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The character a console byte shows as; control bytes show as a middle dot.
char32_t ConsoleGlyph(unsigned char byte);
// The console byte of a character, or 0 when the console code page lacks it.
unsigned char ConsoleByte(char32_t glyph);

// UTF-8 decoding that never fails: a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t glyph);

// Console text as the characters it shows.
std::u32string ConsoleGlyphs(std::string_view console);
// Terminal text to console bytes; characters the code page lacks become '?'.
std::string ToConsole(std::u32string_view glyphs);

}  // namespace host
