// Filter files: text files of rules that select or unselect messages by their header
// lines, kept as *.cvf in the FILTERS folder beside the plugin library.
//
// Every line is trimmed of blanks (spaces and tabs) and of its line end. A line that
// starts with ";" is a comment, a line without "=" is ignored; otherwise the text
// before the first "=" is the key and the text after it the value, both trimmed. Keys,
// in any case: "name" (the filter's name in the menu; the first one counts), "select"
// and "unselect" (a rule and its pattern); any other key is ignored. The file is read
// as it is found on disk: a line longer than kFilterLineLength characters, or one that
// holds a NUL byte, is no line of text and is skipped whole.
#pragma once

#include <cstddef>
#include <vector>

namespace corvane {

constexpr size_t kFilterNameSize = 80;
constexpr size_t kFilterPatternSize = 1000;
constexpr size_t kFilterLineLength = 998;  // without the line end

enum FilterAction { kFilterSelect = 1, kFilterUnselect = 2 };

struct FilterRule {
  char Pattern[kFilterPatternSize];
  int Action;  // FilterAction
};

// The display name of the filter into `name` (kFilterNameSize bytes): the value of its
// first "name" line, cut to fit, or empty when it has none. Gives 1; gives 0 with the
// name "?" when the file cannot be opened or is no regular file.
int ReadFilterName(const char* path, char* name);

// The rules of the file in file order into `rules`, their patterns lowered (A to Z
// only) unless `match_case`. Gives the number of rules: 0 when the file cannot be
// opened or holds none.
int LoadFilterRules(const char* path, bool match_case, std::vector<FilterRule>* rules);

}  // namespace corvane
