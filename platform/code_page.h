// The console code page, the "Windows" code page (CP1251) and conversions between
// 8-bit sets and UTF-8, all built with iconv at run time.
//
// The console code page is UTF-8 unless the host chooses the 8-bit CP866; the choice
// is per process (the host makes it at start, the plugin takes the host's from the
// startup record). File names on disk are UTF-8 whatever the console page.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int kUtf8CodePage = 65001;
inline constexpr int kCp866CodePage = 866;
// The 8-bit console set: the host's character tables map into it.
inline constexpr const char* kEightBitConsoleSet = "CP866";
inline constexpr const char* kAnsiCodePage = "CP1251";

// 866 chooses CP866; any other number UTF-8.
void SetConsoleCodePage(int number);
int ConsoleCodePage();
bool ConsoleIsUtf8();
// The console page's name for iconv: "UTF-8" or "CP866".
const char* ConsoleSetName();

// map[b] is byte b of set `from` written in set `to`; a byte without a counterpart
// becomes '?', and 0 stays 0. False when iconv does not know either set.
bool BuildByteMap(const char* from, const char* to, unsigned char map[256]);

// Console text to UTF-8 and back. On the UTF-8 page an invalid sequence becomes
// U+FFFD; on CP866 characters the set lacks become '?'.
std::string ConsoleToUtf8(std::string_view console);
std::string Utf8ToConsole(std::string_view utf8);

// CP866 text to UTF-8, whatever the console page; '?' where the set has no character.
std::string EightBitToUtf8(std::string_view cp866);

// Windows text to console text; on the UTF-8 page text that reads as UTF-8 (as the
// plugin stores what is typed there) stays as it is.
std::string AnsiToConsole(std::string_view ansi);

}  // namespace platform
