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
  // The greeting is one line: it ends at its LF, with or without a CR before it.
  const int64_t from = scan->examined;
  scan->examined = used;
  if (from < used && memchr(response + from, '\n', static_cast<size_t>(used - from)) != nullptr) {
    return kImapOk;
  }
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
    // Some servers end their lines with a bare LF: it ends a line as CRLF does.
    const bool crlf = lf > scan->line_start && response[lf - 1] == '\r';
    const char* line = response + scan->line_start;
    const int64_t length = lf - (crlf ? 1 : 0) - scan->line_start;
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

LiteralSize ReadLiteralSize(const char* line, int64_t length, int64_t* size) {
  if (length < 2 || line[length - 1] != '}') return LiteralSize::kNone;
  int64_t open = length - 2;
  while (open >= 0 && line[open] != '{' && line[open] != ' ' && line[open] != '(' && line[open] != ')') {
    --open;
  }
  // No brace, or the brace opens the line: the line ends with some other text.
  if (open <= 0 || line[open] != '{') return LiteralSize::kNone;
  if (open == length - 2) return LiteralSize::kMalformed;  // "{}"
  int64_t value = 0;
  for (int64_t i = open + 1; i < length - 1; ++i) {
    if (line[i] < '0' || line[i] > '9') return LiteralSize::kMalformed;  // "{-5}", "{1a}"
    const int digit = line[i] - '0';
    if (value > (INT64_MAX - digit) / 10) {
      value = INT64_MAX;
      break;
    }
    value = value * 10 + digit;
  }
  *size = value;
  return LiteralSize::kAnnounced;
}

bool AnnouncedLiteral(const char* line, int64_t length, int64_t* size) {
  return ReadLiteralSize(line, length, size) == LiteralSize::kAnnounced;
}

}  // namespace corvane
