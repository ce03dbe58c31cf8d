// File names as they appear in a message.
#pragma once

#include <cstddef>

namespace corvane {

// The name with its extension, without the folders before it.
const char* BaseName(const char* path);

// The name as it may stand between the double quotes of a Content-Type or
// Content-Disposition parameter: a double quote, a backslash and every control byte
// (CR and LF among them) become "_", so the name can neither end the quoted text nor
// the header line.
void QuotableFileName(const char* name, char* out, size_t capacity);

}  // namespace corvane
