/*
 * Parses IMAP4 server responses held in a byte buffer into tagged rows of typed values.
 * ParseResponse runs one Reader from *at. Read takes the tag, then blank-separated values through
 * ReadValue, which recurses into lists and hands off to the quoted, literal and atom readers. It
 * stops at a line end or, after a status word or a "+" tag, keeps the rest of the line as text.
 * Each reader either advances at_ and returns kDone or returns kIncomplete, kMalformed or
 * kTooLarge. Only kDone and kMalformed carry the new position back, so ParseEachResponse can skip
 * a bad line, and an incomplete one can be retried once more bytes arrive.
 */
#include "plugin/net/imap_value.h"

#include <cstring>
#include <utility>

namespace corvane {
namespace {

// Values most responses hold: four in a LIST answer, three in STATUS and FETCH ones.
constexpr size_t kFewValues = 4;

// Only ASCII letters are changed; every other byte, including those above 127, is compared as it
// is.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// word must be NUL-terminated, while text may hold any bytes; a length mismatch rejects before any
// byte is compared.
bool SameNoCase(const std::string& text, const char* word) {
  const size_t length = strlen(word);
  if (text.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (Upper(text[i]) != Upper(word[i])) return false;
  }
  return true;
}

bool IsStatusWord(const std::string& word) {
  for (const char* status : {"OK", "NO", "BAD", "BYE", "PREAUTH"}) {
    if (SameNoCase(word, status)) return true;
  }
  return false;
}

// Ends an atom outside brackets.
bool EndsAtom(char c) {
  // '[' and ']' are absent because ReadAtom counts brackets itself, so "BODY[TEXT]" stays one
  // atom; a NUL byte also ends an atom.
  return c == ' ' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '{' || c == '"' ||
         c == '\0';
}

// One response being read. Positions only move forward; nothing is looked at twice,
// except the few bytes of a line end.
class Reader {
 public:
  // start_ stays at the response's first byte so PlainLength can measure from it; limits_ is a
  // reference and must outlive the Reader.
  Reader(const char* bytes, int64_t used, int64_t start, const ImapLimits& limits)
      : bytes_(bytes), used_(used), at_(start), start_(start), limits_(limits) {}

  // Running out of bytes while scanning the tag means its terminator has not arrived, so the
  // response is incomplete rather than cut short.
  ImapParse Read(ImapResponse* response) {
    // The tag.
    const int64_t tag_start = at_;
    while (at_ < used_ && !EndsAtom(bytes_[at_])) ++at_;
    if (at_ >= used_) return Short();
    if (at_ == tag_start) return Fail(ImapParse::kMalformed);
    response->tag.assign(bytes_ + tag_start, static_cast<size_t>(at_ - tag_start));
    response->type = response->tag == "*"   ? ImapResponse::Type::kUntagged
                     : response->tag == "+" ? ImapResponse::Type::kContinuation
                                            : ImapResponse::Type::kTagged;
    if (response->type == ImapResponse::Type::kContinuation) return RestAsText(response);

    for (;;) {
      if (at_ >= used_) return Short();
      const char c = bytes_[at_];
      if (c == '\r' || c == '\n') return EndLine();
      if (c != ' ') return Fail(ImapParse::kMalformed);
      while (at_ < used_ && bytes_[at_] == ' ') ++at_;  // some servers put two blanks
      if (at_ >= used_) return Short();
      if (bytes_[at_] == '\r' || bytes_[at_] == '\n') return EndLine();  // trailing blanks
      // The items limit applies to the response's own row of values as well as to each list.
      if (static_cast<int64_t>(response->values.size()) >= limits_.items) return Fail(ImapParse::kTooLarge);
      // Room for the few values most responses hold at once, not grown one by one.
      if (response->values.empty()) response->values.reserve(kFewValues);
      ImapValue value;
      const ImapParse read = ReadValue(&value, 0);
      if (read != ImapParse::kDone) return read;
      // A status word ends value parsing: "A1 OK [READ-WRITE] done" gives values {OK} and text
      // "[READ-WRITE] done". An atom counts as one only as the first value, or as the second after
      // a number, so "* 3 EXISTS" reads on.
      const bool status = value.kind == ImapKind::kAtom && IsStatusWord(value.text) &&
                          (response->values.empty() ||
                           (response->values.size() == 1 && response->values[0].IsNumber()));
      response->values.push_back(std::move(value));
      if (status) return RestAsText(response);
    }
  }

  int64_t at() const { return at_; }

 private:
  // Incomplete unless the plain bytes read already pass the limit. With line_length 1 MiB, 2 MiB
  // with no line end returns kTooLarge instead of waiting forever.
  ImapParse Short() {
    return PlainLength() > limits_.line_length ? ImapParse::kTooLarge : ImapParse::kIncomplete;
  }

  // Literal contents are subtracted, so a large literal counts against literal_size only, never
  // against line_length.
  int64_t PlainLength() const { return at_ - start_ - literal_bytes_; }

  // Only kMalformed moves at_, to just past the next LF or to used_. kTooLarge leaves at_ where
  // the limit was hit, and ParseResponse does not pass that on.
  ImapParse Fail(ImapParse why) {
    if (why == ImapParse::kMalformed) {
      const void* lf = at_ < used_ ? memchr(bytes_ + at_, '\n', static_cast<size_t>(used_ - at_)) : nullptr;
      at_ = lf == nullptr ? used_ : static_cast<const char*>(lf) - bytes_ + 1;
    }
    return why;
  }

  // Accepts CRLF or a bare LF. A CR followed by anything else is malformed, and a CR as the last
  // byte held waits for more.
  ImapParse EndLine() {
    if (bytes_[at_] == '\r') {
      if (at_ + 1 >= used_) return Short();
      if (bytes_[at_ + 1] != '\n') return Fail(ImapParse::kMalformed);
      ++at_;
    }
    ++at_;
    return PlainLength() > limits_.line_length ? ImapParse::kTooLarge : ImapParse::kDone;
  }

  // The rest of the line as written, after one blank.
  ImapParse RestAsText(ImapResponse* response) {
    // With no LF yet, at_ moves to used_ only so Short measures every byte held; ParseResponse
    // drops that position on kIncomplete. A CR before the LF is left out of text.
    if (at_ < used_ && bytes_[at_] == ' ') ++at_;
    const int64_t from = at_;
    const void* lf = at_ < used_ ? memchr(bytes_ + at_, '\n', static_cast<size_t>(used_ - at_)) : nullptr;
    if (lf == nullptr) {
      at_ = used_;
      return Short();
    }
    int64_t end = static_cast<const char*>(lf) - bytes_;
    at_ = end;
    if (end > from && bytes_[end - 1] == '\r') --end;
    response->text.assign(bytes_ + from, static_cast<size_t>(end - from));
    ++at_;
    return PlainLength() > limits_.line_length ? ImapParse::kTooLarge : ImapParse::kDone;
  }

  // Callers reach this only with at_ < used_, so bytes_[at_] is within the buffer. A '~' not
  // followed by '{' is read as an atom.
  ImapParse ReadValue(ImapValue* value, int depth) {
    if (PlainLength() > limits_.line_length) return ImapParse::kTooLarge;
    const char c = bytes_[at_];
    if (c == '(') return ReadList(value, depth);
    if (c == '"') return ReadQuoted(value);
    if (c == '{') return ReadLiteral(value);
    if (c == '~' && at_ + 1 < used_ && bytes_[at_ + 1] == '{') {  // literal8
      ++at_;
      return ReadLiteral(value);
    }
    return ReadAtom(value);
  }

  ImapParse ReadList(ImapValue* value, int depth) {
    // depth counts the lists already open. A top-level list is entered with 0 and its items with
    // 1, so with depth 48 the 49th nested "(" fails.
    if (depth + 1 > limits_.depth) return Fail(ImapParse::kTooLarge);
    value->kind = ImapKind::kList;
    ++at_;  // (
    for (;;) {
      if (at_ >= used_) return Short();
      const char c = bytes_[at_];
      if (c == ')') {
        ++at_;
        return ImapParse::kDone;
      }
      if (c == ' ') {
        ++at_;
        continue;
      }
      if (c == '\r' || c == '\n') return Fail(ImapParse::kMalformed);
      if (static_cast<int64_t>(value->items.size()) >= limits_.items) return Fail(ImapParse::kTooLarge);
      value->items.emplace_back();
      const ImapParse read = ReadValue(&value->items.back(), depth + 1);
      if (read != ImapParse::kDone) return read;
      // A list may follow a list without a blank: the parts of a multipart
      // BODYSTRUCTURE come as "(...)(...)".
      const bool list_follows = value->items.back().IsList() && at_ < used_ && bytes_[at_] == '(';
      // After an item the next byte must be a blank, ")" or, after a list, another "("; running
      // out of bytes is left to the next pass, which reports Short.
      if (at_ < used_ && bytes_[at_] != ' ' && bytes_[at_] != ')' && !list_follows) return Fail(ImapParse::kMalformed);
    }
  }

  ImapParse ReadQuoted(ImapValue* value) {
    value->kind = ImapKind::kQuoted;
    ++at_;  // "
    for (;;) {
      if (at_ >= used_) return Short();
      const char c = bytes_[at_];
      if (c == '"') {
        ++at_;
        return ImapParse::kDone;
      }
      if (c == '\r' || c == '\n') return Fail(ImapParse::kMalformed);
      // The backslash is dropped and the byte after it is kept, whatever it is.
      if (c == '\\') {
        if (at_ + 1 >= used_) return Short();
        value->text.push_back(bytes_[at_ + 1]);
        at_ += 2;
        continue;
      }
      // A run of ordinary bytes at once.
      const int64_t from = at_;
      while (at_ < used_ && bytes_[at_] != '"' && bytes_[at_] != '\\' && bytes_[at_] != '\r' &&
             bytes_[at_] != '\n') {
        ++at_;
      }
      value->text.append(bytes_ + from, static_cast<size_t>(at_ - from));
      // Checked after each run, since one long quoted string alone could pass the limit.
      if (PlainLength() > limits_.line_length) return ImapParse::kTooLarge;
    }
  }

  ImapParse ReadLiteral(ImapValue* value) {
    value->kind = ImapKind::kLiteral;
    ++at_;  // {
    int64_t size = 0;
    bool digits = false;
    while (at_ < used_ && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
      const int digit = bytes_[at_] - '0';
      // Bounds the size before multiplying. With literal_size 67108864 and size 6710886, digit 5
      // gives 6710885 on the right, so 67108865 is refused. Digit 4 gives 6710886, so 67108864 is
      // accepted.
      if (size > (limits_.literal_size - digit) / 10) return Fail(ImapParse::kTooLarge);
      size = size * 10 + digit;
      digits = true;
      ++at_;
    }
    if (at_ >= used_) return Short();
    if (!digits || bytes_[at_] != '}') return Fail(ImapParse::kMalformed);
    ++at_;
    if (at_ >= used_) return Short();
    if (bytes_[at_] == '\r') {
      if (at_ + 1 >= used_) return Short();
      ++at_;
    }
    if (bytes_[at_] != '\n') return Fail(ImapParse::kMalformed);
    ++at_;
    // Until all size bytes are held the response stays incomplete; once read, they are added to
    // literal_bytes_ so PlainLength leaves them out.
    if (used_ - at_ < size) return Short();
    value->text.assign(bytes_ + at_, static_cast<size_t>(size));
    at_ += size;
    literal_bytes_ += size;
    return ImapParse::kDone;
  }

  ImapParse ReadAtom(ImapValue* value) {
    const int64_t from = at_;
    int brackets = 0;
    // Inside brackets only line ends stop the scan, so "BODY[HEADER.FIELDS (FROM TO)]" is one
    // atom; a "[" still open at the line end is malformed.
    while (at_ < used_) {
      const char c = bytes_[at_];
      if (c == '\r' || c == '\n') break;
      if (brackets > 0) {
        // Inside BODY[...]: section texts hold blanks, parentheses and quotes.
        if (c == '[') ++brackets;
        if (c == ']') --brackets;
        ++at_;
        continue;
      }
      if (c == '[') {
        ++brackets;
        ++at_;
        continue;
      }
      if (EndsAtom(c)) break;
      ++at_;
    }
    // An atom that runs to the end of the held bytes may continue in the next read, so it waits
    // instead of being taken short.
    if (at_ >= used_) return Short();
    if (at_ == from || brackets > 0) return Fail(ImapParse::kMalformed);
    value->text.assign(bytes_ + from, static_cast<size_t>(at_ - from));
    if (SameNoCase(value->text, "NIL")) {
      value->kind = ImapKind::kNil;
      return ImapParse::kDone;
    }
    value->kind = ImapKind::kAtom;
    // Up to 19 digits always fit in uint64_t, a 20-digit run stays an atom, and "007" becomes the
    // number 7 with text "007".
    if (value->text.size() <= 19) {
      uint64_t number = 0;
      bool all_digits = true;
      for (char c : value->text) {
        if (c < '0' || c > '9') {
          all_digits = false;
          break;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
      }
      if (all_digits) {
        value->kind = ImapKind::kNumber;
        value->number = number;
      }
    }
    return ImapParse::kDone;
  }

  const char* bytes_;
  int64_t used_;
  int64_t at_;
  int64_t start_;
  int64_t literal_bytes_ = 0;
  const ImapLimits& limits_;
};

}  // namespace

// Only an unquoted atom matches: a quoted "OK" or a NIL value does not.
bool ImapValue::IsAtom(const char* word) const {
  return kind == ImapKind::kAtom && SameNoCase(text, word);
}

// With a number first, the status word is values[1], so "* 3 NO x" yields "NO"; any other shape,
// or a continuation, yields an empty string.
std::string ImapResponse::Status() const {
  if (type == Type::kContinuation || values.empty()) return {};
  const ImapValue& word = values.size() == 2 && values[0].IsNumber() ? values[1] : values[0];
  if (word.kind != ImapKind::kAtom || !IsStatusWord(word.text)) return {};
  std::string upper = word.text;
  for (char& c : upper) c = Upper(c);
  return upper;
}

bool ImapResponse::IsNumbered(const char* word) const {
  return type == Type::kUntagged && values.size() >= 2 && values[0].IsNumber() && values[1].IsAtom(word);
}

bool ImapResponse::IsNamed(const char* word) const {
  return type == Type::kUntagged && !values.empty() && values[0].IsAtom(word);
}

// The response is cleared first, so it never keeps values from an earlier call.
ImapParse ParseResponse(const char* bytes, int64_t used, int64_t* at, const ImapLimits& limits,
                        ImapResponse* response) {
  *response = ImapResponse{};
  if (*at >= used) return ImapParse::kIncomplete;
  Reader reader(bytes, used, *at, limits);
  const ImapParse result = reader.Read(response);
  // On kIncomplete and kTooLarge *at stays at the response's start, so the caller can add bytes
  // and try the same response again.
  if (result == ImapParse::kDone || result == ImapParse::kMalformed) *at = reader.at();
  return result;
}

// One ImapResponse is reused; since ParseResponse resets it, take may move out of it. Returns
// kDone once every byte is consumed, even if the last response was skipped as malformed.
ImapParse ParseEachResponse(const char* bytes, int64_t used, const ImapLimits& limits,
                            const std::function<void(ImapResponse&)>& take) {
  int64_t at = 0;
  ImapResponse response;
  while (at < used) {
    const ImapParse result = ParseResponse(bytes, used, &at, limits, &response);
    if (result == ImapParse::kDone) {
      take(response);
    } else if (result != ImapParse::kMalformed) {
      return result;
    }
  }
  return ImapParse::kDone;
}

ImapParse ParseResponses(const char* bytes, int64_t used, const ImapLimits& limits,
                         std::vector<ImapResponse>* responses) {
  return ParseEachResponse(bytes, used, limits,
                           [responses](ImapResponse& response) { responses->push_back(std::move(response)); });
}

const ImapValue* PairValue(const ImapValue& list, const char* name) {
  // Names sit at even positions with their values after them. A trailing name without a value is
  // ignored, and only unquoted atoms match as names.
  for (size_t i = 0; i + 1 < list.items.size(); i += 2) {
    if (list.items[i].kind == ImapKind::kAtom && SameNoCase(list.items[i].text, name)) {
      return &list.items[i + 1];
    }
  }
  return nullptr;
}

}  // namespace corvane
