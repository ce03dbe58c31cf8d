#include "plugin/net/imap_response_scan.h"

#include <cstring>

#include "plugin/net/imap_results.h"

namespace corvane {
namespace {

// The result of a tagged line [line, line + length) that begins with the tag and a space.
int TaggedResult(const char* word, int64_t length) {
  int64_t word_length = 0;
  while (word_length < length && word[word_length] != ' ') ++word_length;
  auto is = [&](const char* status) {
    return word_length == static_cast<int64_t>(strlen(status)) &&
           memcmp(word, status, static_cast<size_t>(word_length)) == 0;
  };
  if (is("OK")) return kImapOk;
  if (is("NO")) return kImapNo;
  return kImapBad;
}

}  // namespace

void StartScan(ResponseScan* scan) {
  scan->examined = 0;
  scan->line_start = 0;
  scan->literal_left = 0;
  scan->continued = false;
}

int ScanUntagged(ResponseScan* scan, const char* response, int64_t used) {
  // A CR that ended the last piece may meet its LF in this one.
  int64_t from = scan->examined > 0 ? scan->examined - 1 : 0;
  for (int64_t i = from; i + 1 < used; ++i) {
    const void* cr = memchr(response + i, '\r', static_cast<size_t>(used - 1 - i));
    if (cr == nullptr) break;
    i = static_cast<const char*>(cr) - response;
    if (response[i + 1] == '\n') {
      scan->examined = used;
      return kImapOk;
    }
  }
  scan->examined = used;
  return kResponseIncomplete;
}

int ScanTagged(ResponseScan* scan, const char* response, int64_t used, const char* tag) {
  const int64_t tag_length = static_cast<int64_t>(strlen(tag));
  while (scan->examined < used) {
    if (scan->literal_left > 0) {
      int64_t take = used - scan->examined;
      if (take > scan->literal_left) take = scan->literal_left;
      scan->examined += take;
      scan->literal_left -= take;
      if (scan->literal_left == 0) scan->line_start = scan->examined;
      continue;
    }
    const void* found = memchr(response + scan->examined, '\n',
                               static_cast<size_t>(used - scan->examined));
    if (found == nullptr) {
      scan->examined = used;
      break;
    }
    const int64_t lf = static_cast<const char*>(found) - response;
    scan->examined = lf + 1;
    // A bare LF does not end a line.
    if (lf == scan->line_start || response[lf - 1] != '\r') continue;

    const char* line = response + scan->line_start;
    const int64_t length = lf - 1 - scan->line_start;
    if (!scan->continued && length > tag_length && memcmp(line, tag, tag_length) == 0 &&
        line[tag_length] == ' ') {
      return TaggedResult(line + tag_length + 1, length - tag_length - 1);
    }
    int64_t literal = 0;
    scan->continued = AnnouncedLiteral(line, length, &literal);
    scan->literal_left = scan->continued ? literal : 0;
    scan->line_start = scan->examined;
  }
  return kResponseIncomplete;
}

bool AnnouncedLiteral(const char* line, int64_t length, int64_t* size) {
  if (length < 3 || line[length - 1] != '}') return false;
  int64_t open = length - 2;
  while (open > 0 && line[open] >= '0' && line[open] <= '9') --open;
  if (open == 0 || line[open] != '{' || open == length - 2) return false;
  int64_t value = 0;
  for (int64_t i = open + 1; i < length - 1; ++i) {
    int digit = line[i] - '0';
    if (value > (INT64_MAX - digit) / 10) {
      value = INT64_MAX;
      break;
    }
    value = value * 10 + digit;
  }
  *size = value;
  return true;
}

}  // namespace corvane
