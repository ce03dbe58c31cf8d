// Messages are files named by their number, padded to `LeadZero` digits and given
// the `Extension` setting; the number is read back from the leading digits.
#pragma once

#include <cstddef>

namespace corvane {

void MessageFileName(char* name, size_t capacity, long number);
// The decimal value of the leading digits of a message file name; 0 when there are none.
long MessageNumberOf(const char* file_name);

}  // namespace corvane
