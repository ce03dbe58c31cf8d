// Converting text between any character set iconv knows and the console code page,
// never failing: what cannot be converted becomes a replacement character (U+FFFD
// on the UTF-8 page, "?" on the 8-bit page). And the UTF-8 helpers that keep fixed
// capacities from cutting a character in two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// U+FFFD in UTF-8.
inline constexpr const char* kReplacementUtf8 = "\xEF\xBF\xBD";

// Appends `bytes` of set `charset` to *out in the console code page. False when
// iconv does not know the set: every byte outside ASCII then becomes a replacement.
bool ConvertToConsole(std::string_view bytes, const char* charset, std::string* out);

// Appends console text to *out in set `charset`. False when iconv does not know the
// set (nothing is appended). *lossless, when given, is cleared if a character had no
// counterpart in the set and became "?".
bool ConvertFromConsole(std::string_view console, const char* charset, std::string* out,
                        bool* lossless = nullptr);

// Appends `bytes` of set `from` in set `to`, '?' for what `to` lacks. False when
// iconv knows either set not.
bool ConvertBetween(std::string_view bytes, const char* from, const char* to, std::string* out);

// True when iconv can convert from the set.
bool IsKnownCharset(const char* charset);

bool IsValidUtf8(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// The largest length <= limit that ends on a character boundary of UTF-8 text.
size_t Utf8CutLength(std::string_view text, size_t limit);
// How many bytes at the end of `text` begin a UTF-8 character whose other bytes lie
// beyond it (text that arrives in blocks): 0 when it ends on a character boundary.
size_t Utf8UnfinishedTail(std::string_view text);
// Counts characters (an invalid byte counts as one).
size_t Utf8Length(std::string_view text);
// The byte offset of character number `index` (the text's size past the end).
size_t Utf8Offset(std::string_view text, size_t index);

// The set uchardet finds the bytes written in, as an iconv name, or empty.
std::string DetectCharset(std::string_view bytes);

}  // namespace platform
