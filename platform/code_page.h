// The console code page (CP866), the "Windows" code page (CP1251) and conversions
// between 8-bit sets and UTF-8, all built with iconv at run time.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kConsoleCodePage = "CP866";
inline constexpr const char* kAnsiCodePage = "CP1251";

// map[b] is byte b of set `from` written in set `to`; a byte without a counterpart
// becomes '?', and 0 stays 0. False when iconv does not know either set.
bool BuildByteMap(const char* from, const char* to, unsigned char map[256]);

// Console bytes to UTF-8 and back; characters the console set lacks become '?'.
std::string ConsoleToUtf8(std::string_view console);
std::string Utf8ToConsole(std::string_view utf8);

// Windows text to console text, byte for byte.
std::string AnsiToConsole(std::string_view ansi);

}  // namespace platform
