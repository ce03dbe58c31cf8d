// File names of downloaded messages made from a name pattern: %from%, %subj% and
// %date% (any case) insert the sender, subject and date column texts, and %subj:20%
// inserts at most twenty characters of the subject.
#pragma once

#include <cstddef>

namespace corvane {

// Expands `pattern` into `name` (at most capacity - 1 characters) and cleans the result
// into a single file name: characters that file systems or shells give a meaning
// become harmless ones, control bytes become spaces, and a name that would be empty,
// "." or ".." becomes "_" or "__", so that a name made from what a server sent never
// leaves the destination folder.
void ExpandNameFormat(const char* pattern, const char* sender, const char* subject, const char* date, char* name,
                      size_t capacity);

// The cleaning step alone, in place; `capacity` is the size of `name`'s storage.
void CleanFileName(char* name, size_t capacity);

}  // namespace corvane
