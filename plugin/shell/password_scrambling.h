// The form in which passwords are kept in the registry. A stored password is the
// marker byte 0xFF, 4 salt bytes and the password bytes, everything after the marker
// mixed with the salt and the `PasswordKey` setting. Every stored byte is 0x80 or
// above, so a stored form never holds a NUL and never looks like a typed password;
// a value without the marker is a password in clear text and is used as it stands.
// This keeps passwords from being read at a glance; it is not encryption.
#pragma once

#include <cstddef>

namespace corvane {

inline constexpr size_t kPasswordKeySize = 9;
// Bytes the stored form adds to a password: the marker and the salt.
inline constexpr size_t kScrambleOverhead = 5;

// Reads a key written as 18 hexadecimal digits; every byte must lie in 0x01 to 0x7F.
bool ParsePasswordKey(const char* text, unsigned char (&key)[kPasswordKeySize]);

// Turns the clear password in `text` (a buffer of `capacity` bytes) into its stored
// form, in place, with a fresh salt. An empty password stays empty. A password whose
// stored form would not fit the buffer stays as it is: cutting it would silently
// change a password that works.
void ScramblePassword(char* text, size_t capacity);

// Turns a stored form back into the clear password, in place. A text without the
// marker is left alone; a marker without a full salt gives the empty password.
void UnscramblePassword(char* text);

}  // namespace corvane
