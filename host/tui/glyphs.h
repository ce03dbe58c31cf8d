// What console text looks like on a UTF-8 terminal, and back. On the UTF-8 console
// page that is plain UTF-8 decoding; on the 8-bit page (CP866) every byte is one
// character, and the box-drawing and block bytes (0xB3, 0xDB...) are shown as the
// matching Unicode characters.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The character a byte of the 8-bit page shows as; control bytes show as a middle dot.
char32_t ConsoleGlyph(unsigned char byte);
// The byte of a character on the 8-bit page, or 0 when CP866 lacks it.
unsigned char ConsoleByte(char32_t glyph);

// The console bytes of one character; empty when the console code page lacks it.
std::string ConsoleCharacter(char32_t glyph);
// The character that starts at `offset` of console text and how many bytes it takes.
char32_t ConsoleGlyphAt(std::string_view console, size_t offset, size_t* length);
// The longest length <= limit that does not cut a character of console text.
size_t ConsoleCutLength(std::string_view console, size_t limit);
// Where the character before `offset` starts.
size_t PreviousCharacter(std::string_view console, size_t offset);

// UTF-8 decoding that never fails: a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(char32_t glyph);

// Console text as the characters it shows; control characters show as a middle dot.
std::u32string ConsoleGlyphs(std::string_view console);
// Terminal text to console bytes; characters the code page lacks become '?'.
std::string ToConsole(std::u32string_view glyphs);

}  // namespace host
