#include "plugin/net/imap_mailbox_names.h"

#include <climits>
#include <cstring>

#include "plugin/net/imap_response_scan.h"

namespace corvane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(const char* text, int64_t length, int64_t* at) {
  while (*at < length && IsBlank(text[*at])) ++*at;
}

// The word at *at (up to a blank) equals `word` in any case; *at moves past it.
bool TakeWord(const char* text, int64_t length, int64_t* at, const char* word) {
  const int64_t size = static_cast<int64_t>(strlen(word));
  if (length - *at < size) return false;
  for (int64_t i = 0; i < size; ++i) {
    char c = text[*at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  if (*at + size < length && !IsBlank(text[*at + size])) return false;
  *at += size;
  return true;
}

// The decimal number at *at, cut to LONG_MAX; false when no digit stands there.
bool TakeNumber(const char* text, int64_t length, int64_t* at, long* value) {
  if (*at >= length || text[*at] < '0' || text[*at] > '9') return false;
  long number = 0;
  for (; *at < length && text[*at] >= '0' && text[*at] <= '9'; ++*at) {
    const int digit = text[*at] - '0';
    number = number > (LONG_MAX - digit) / 10 ? LONG_MAX : number * 10 + digit;
  }
  *value = number;
  return true;
}

// Appends one byte to value; false when it would not fit with its terminating zero.
bool Put(char* value, size_t capacity, size_t* used, char c) {
  if (*used + 1 >= capacity) return false;
  value[(*used)++] = c;
  return true;
}

}  // namespace

bool AnswerAt(const char* response, int64_t used, int64_t offset, ResponseAnswer* answer) {
  if (response == nullptr || offset < 0 || offset >= used) return false;
  answer->start = offset;
  int64_t line_start = offset;
  for (;;) {
    const void* lf = memchr(response + line_start, '\n', static_cast<size_t>(used - line_start));
    if (lf == nullptr) {
      answer->end = used;
      answer->next = used;
      return true;
    }
    const int64_t at = static_cast<const char*>(lf) - response;
    const int64_t line_end = at > line_start && response[at - 1] == '\r' ? at - 1 : at;
    int64_t literal = 0;
    if (!AnnouncedLiteral(response + line_start, line_end - line_start, &literal)) {
      answer->end = line_end;
      answer->next = at + 1;
      return true;
    }
    // The literal's bytes belong to this answer, whatever they hold; it goes on after them.
    if (literal > used - (at + 1)) {
      answer->end = used;
      answer->next = used;
      return true;
    }
    line_start = at + 1 + literal;
  }
}

NameRead ReadAstring(const char* text, int64_t length, int64_t* at, char* value, size_t capacity) {
  if (capacity == 0) return NameRead::kTooLong;
  value[0] = '\0';
  int64_t pos = *at;
  if (pos >= length) return NameRead::kMissing;
  size_t used = 0;
  if (text[pos] == '"') {
    for (++pos; pos < length && text[pos] != '"'; ++pos) {
      if (text[pos] == '\\' && pos + 1 < length) ++pos;
      if (text[pos] == '\0' || text[pos] == '\r' || text[pos] == '\n') return NameRead::kMissing;
      if (!Put(value, capacity, &used, text[pos])) return NameRead::kTooLong;
    }
    if (pos >= length) return NameRead::kMissing;  // no closing quote
    ++pos;
  } else if (text[pos] == '{') {
    ++pos;
    long size = 0;
    if (!TakeNumber(text, length, &pos, &size) || pos >= length || text[pos] != '}') return NameRead::kMissing;
    ++pos;
    if (pos < length && text[pos] == '\r') ++pos;
    if (pos >= length || text[pos] != '\n') return NameRead::kMissing;
    ++pos;
    if (size > length - pos) return NameRead::kMissing;
    if (static_cast<size_t>(size) >= capacity) return NameRead::kTooLong;
    if (memchr(text + pos, '\0', static_cast<size_t>(size)) != nullptr) return NameRead::kMissing;
    memcpy(value, text + pos, static_cast<size_t>(size));
    used = static_cast<size_t>(size);
    pos += size;
  } else {
    for (; pos < length && !IsBlank(text[pos]) && text[pos] != '(' && text[pos] != ')' && text[pos] != '\r' &&
           text[pos] != '\n' && text[pos] != '\0';
         ++pos) {
      if (!Put(value, capacity, &used, text[pos])) return NameRead::kTooLong;
    }
    if (used == 0) return NameRead::kMissing;
  }
  value[used] = '\0';
  *at = pos;
  return NameRead::kRead;
}

bool ReadListAnswer(const char* text, int64_t length, ListedMailbox* mailbox) {
  int64_t at = 0;
  SkipBlanks(text, length, &at);
  if (!TakeWord(text, length, &at, "*")) return false;
  SkipBlanks(text, length, &at);
  if (!TakeWord(text, length, &at, "LIST") && !TakeWord(text, length, &at, "LSUB")) return false;
  SkipBlanks(text, length, &at);
  if (at >= length || text[at] != '(') return false;
  const void* close = memchr(text + at, ')', static_cast<size_t>(length - at));
  if (close == nullptr) return false;
  const int64_t flags_end = static_cast<const char*>(close) - text;
  size_t flags_length = static_cast<size_t>(flags_end - at - 1);
  if (flags_length >= sizeof mailbox->flags) flags_length = sizeof mailbox->flags - 1;
  memcpy(mailbox->flags, text + at + 1, flags_length);
  mailbox->flags[flags_length] = '\0';
  at = flags_end + 1;
  SkipBlanks(text, length, &at);
  if (TakeWord(text, length, &at, "NIL")) {
    mailbox->delimiter = '\0';
  } else {
    char delimiter[8];
    if (at >= length || text[at] != '"' ||
        ReadAstring(text, length, &at, delimiter, sizeof delimiter) != NameRead::kRead) {
      return false;
    }
    mailbox->delimiter = delimiter[0];
  }
  SkipBlanks(text, length, &at);
  return ReadAstring(text, length, &at, mailbox->name, sizeof mailbox->name) == NameRead::kRead;
}

bool ReadStatusAnswer(const char* text, int64_t length, MailboxCounts* counts) {
  int64_t at = 0;
  SkipBlanks(text, length, &at);
  if (!TakeWord(text, length, &at, "*")) return false;
  SkipBlanks(text, length, &at);
  if (!TakeWord(text, length, &at, "STATUS")) return false;
  const int64_t name_start = at;
  int64_t close = length;
  while (close > name_start && IsBlank(text[close - 1])) --close;
  if (close <= name_start || text[close - 1] != ')') return false;
  --close;
  int64_t open = close;
  while (open > name_start && text[open] != '(') --open;
  if (text[open] != '(') return false;
  counts->messages = counts->recent = counts->unseen = -1;
  // Pairs of an item name and its number; an item the list does not hold stays -1.
  for (at = open + 1;;) {
    SkipBlanks(text, close, &at);
    if (at >= close) break;
    long* target = TakeWord(text, close, &at, "MESSAGES") ? &counts->messages
                   : TakeWord(text, close, &at, "RECENT") ? &counts->recent
                   : TakeWord(text, close, &at, "UNSEEN") ? &counts->unseen
                                                           : nullptr;
    if (target == nullptr) {
      while (at < close && !IsBlank(text[at])) ++at;  // an item of no interest
    }
    SkipBlanks(text, close, &at);
    long value = 0;
    if (!TakeNumber(text, close, &at, &value)) continue;
    if (target != nullptr) *target = value;
  }
  return true;
}

}  // namespace corvane
