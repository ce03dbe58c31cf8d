// IMAP4 responses as typed values. A response is read once, left to right, into its
// tag and a row of values: atoms, numbers, quoted strings, literals, parenthesised
// lists and NIL. Every size the server controls has a limit (a literal, the nesting of
// lists, the items of one list, the bytes of a response outside its literals), so a
// hostile or broken answer ends in a clean failure instead of exhausting memory or the
// stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

enum class ImapKind { kAtom, kNumber, kQuoted, kLiteral, kList, kNil };

struct ImapValue {
  ImapKind kind = ImapKind::kAtom;
  // Atom and number as written; quoted string without quotes and escapes; literal bytes.
  std::string text;
  uint64_t number = 0;             // kNumber
  std::vector<ImapValue> items;    // kList

  bool IsString() const { return kind == ImapKind::kQuoted || kind == ImapKind::kLiteral; }
  bool IsList() const { return kind == ImapKind::kList; }
  bool IsNumber() const { return kind == ImapKind::kNumber; }
  bool IsNil() const { return kind == ImapKind::kNil; }
  // An atom equal to `word` in any case.
  bool IsAtom(const char* word) const;
  // An astring: atom, number, quoted string or literal (NIL too, as the text "NIL").
  bool IsText() const { return kind != ImapKind::kList; }
};

struct ImapResponse {
  enum class Type { kUntagged, kTagged, kContinuation };
  Type type = Type::kUntagged;
  std::string tag;                // "*", "+" or the command's tag
  std::vector<ImapValue> values;  // what follows the tag
  // For a status answer (OK, NO, BAD, BYE, PREAUTH) and a continuation: the free text
  // after the status word, response code included, as written. values then holds the
  // status word alone (after the number, if any).
  std::string text;

  // The status word of a tagged or untagged status answer in capitals; "" otherwise.
  std::string Status() const;
  // "* n WORD ...": WORD is values[1] when values[0] is a number.
  bool IsNumbered(const char* word) const;
  // "* WORD ...".
  bool IsNamed(const char* word) const;
};

struct ImapLimits {
  int64_t literal_size = int64_t{64} << 20;  // one literal held in memory
  int depth = 48;                             // lists inside lists
  int64_t items = 1 << 20;                    // values in one list or one response
  int64_t line_length = int64_t{1} << 20;     // bytes of a response outside its literals
};

enum class ImapParse {
  kDone,        // one response read; *at is past its line end
  kIncomplete,  // the bytes end before the response does
  kMalformed,   // not IMAP4; *at is past the line end that stops it (when there is one)
  kTooLarge,    // a limit was exceeded
};

// Reads the response that starts at bytes[*at]. On kDone and kMalformed *at moves on
// to the next response (kMalformed: to the byte after the next line end outside what
// could be read, or to `used`). Lines end with CRLF or the bare LF some servers send.
ImapParse ParseResponse(const char* bytes, int64_t used, int64_t* at, const ImapLimits& limits,
                        ImapResponse* response);

// Every response of [bytes, bytes + used), in order, each handed to `take` as soon as
// it is read (so that many thousand answers need not stand as values at once). A
// malformed response is skipped; kTooLarge when a limit was exceeded, kIncomplete when
// the last response is cut off (what came before was handed on).
ImapParse ParseEachResponse(const char* bytes, int64_t used, const ImapLimits& limits,
                            const std::function<void(ImapResponse&)>& take);

// The same, the responses kept in *responses.
ImapParse ParseResponses(const char* bytes, int64_t used, const ImapLimits& limits,
                         std::vector<ImapResponse>* responses);

// The value that follows the atom `name` in a list of name-value pairs, as FETCH and
// STATUS answers give them (the name in any case); null when the list lacks it.
const ImapValue* PairValue(const ImapValue& list, const char* name);

}  // namespace corvane
