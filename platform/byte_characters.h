// The Unicode character behind every byte of an 8-bit set, read from iconv, and the
// UTF-8 helpers the conversions share. Internal to the platform layer.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// characters[b] is the character of byte b, kNoCharacter where the set has none.
using SetCharacters = std::array<char32_t, 256>;

// False when iconv does not know the set.
bool ReadSetCharacters(const char* set, SetCharacters* characters);

// Character to byte; where a set holds one character twice, the lower byte wins.
std::unordered_map<char32_t, unsigned char> ReverseSetCharacters(const SetCharacters& characters);

// map[b] is the byte of `to` with the character of byte b of `from`; '?' where `to`
// lacks it, and 0 stays 0.
void MapBytes(const SetCharacters& from, const SetCharacters& to, unsigned char map[256]);

void AppendUtf8(char32_t character, std::string* out);

// Reads one character at text[0]. *length is how many bytes were used; for an invalid
// sequence it is the length of its longest valid-looking start (at least 1) and the
// result is kNoCharacter.
char32_t ReadUtf8(std::string_view text, size_t* length);

}  // namespace platform
