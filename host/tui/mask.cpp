/*
 * Matches file names against masks, ignoring case. MatchMask splits a list on ',' and ';', trims
 * spaces from each mask, and tries MatchOne on each piece until one matches.
 */
#include "host/tui/mask.h"

#include <cctype>
#include <string>

namespace host {

namespace {

char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// '?' matches any one character and '*' any run. On a mismatch after a '*', matching restarts from
// just after that star, one name character later. Example: "*.txt" against "a.b.txt" retries the
// star until ".txt" lines up at the end.
bool MatchOne(std::string_view mask, std::string_view name) {
  // Iterative wildcard match with one backtracking point for the last "*".
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchMask(std::string_view masks, std::string_view name) {
  size_t start = 0;
  // The <= lets a list that ends in a separator try an empty last piece. Empty pieces never match,
  // so "*.c," acts as "*.c".
  while (start <= masks.size()) {
    size_t end = masks.find_first_of(",;", start);
    std::string_view one = masks.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    // "*.*" takes names without a dot too, as users of such masks expect.
    if (one == "*.*" || (!one.empty() && MatchOne(one, name))) return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace host
