// The tokens of the message script language: their kinds, the codes they carry and
// the token buffer the scanner fills.
#pragma once

#include <cstddef>

namespace corvane {

enum TokenKind {
  kDelimiter = 0,
  kIdentifier = 1,
  kNumber = 2,
  kKeyword = 3,
  kFunction = 4,
  kString = 5,
  kCharacter = 6,
  kInvalid = 7
};

// Keyword codes. `rem` shares its code with every operator token, so wherever the
// interpreter looks at the code alone an operator starts a comment.
enum KeywordCode {
  kKeywordIf = 1,
  kKeywordElse = 2,
  kKeywordGoto = 3,
  kKeywordWhile = 4,
  kKeywordBreak = 5,
  kKeywordWend = 6,
  kKeywordEndif = 7,
  kKeywordRem = 9
};

// Codes of delimiter tokens.
enum DelimiterCode { kCodeOperator = 9, kCodeLineEnd = 10, kCodeEndOfText = 11 };

// Function codes; the argument counts are in the scanner's function table.
enum FunctionCode {
  kFunctionNlines = 1,
  kFunctionLine = 2,
  kFunctionStrlen = 3,
  kFunctionSetline = 4,
  kFunctionDelline = 5,
  kFunctionInsline = 6,
  kFunctionString = 7,
  kFunctionInteger = 8,
  kFunctionMessage = 9,
  kFunctionChar = 10,
  kFunctionSubstr = 11,
  kFunctionStrlwr = 12,
  kFunctionStrupr = 13,
  kFunctionStrstr = 14,
  kFunctionRandom = 15,
  kFunctionDate = 16,
  kFunctionTime = 17
};

// Longest token text; a longer word is split, a longer literal is cut.
constexpr size_t kMaxTokenLength = 990;
constexpr size_t kTokenBufferSize = 1000;

struct Token {
  char text[kTokenBufferSize];  // for a literal: the bytes between the quotes
  TokenKind kind;
  int code;
  int argument_count;  // of a Function
  size_t start;        // where in the script text the token starts
};

}  // namespace corvane
