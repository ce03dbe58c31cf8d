// Formatting with a pattern from the language file. The language file is outside
// input: a pattern whose conversions differ from what the caller passes would read
// arguments that are not there, so such a pattern is replaced by the caller's own.
#pragma once

#include <cstddef>

namespace corvane {

// Formats message n with the arguments into dst (cut to fit). When the conversions of
// message n (kinds and order, "%%" aside) differ from those of `fallback`, fallback is
// used as the pattern instead. Gives the length written.
size_t FormatMsg(char* dst, size_t capacity, int n, const char* fallback, ...)
    __attribute__((format(printf, 4, 5)));

// True when both patterns hold the same conversions in the same order, each without
// "*" widths or "%n".
bool SameConversions(const char* pattern, const char* reference);

}  // namespace corvane
