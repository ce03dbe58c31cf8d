/*
 * Turns the script text into tokens in place. ScanToken skips blanks at context.position,
 * classifies the token by its first byte and fills context.token with its kind, code and text.
 * Words and numbers go through ScanWord and quoted literals through ScanLiteral. Words are looked
 * up as keywords, then as functions, and are otherwise identifiers. token.start records where each
 * token began; PutBackToken uses it to rescan the token and CurrentLine uses it to count lines.
 */
#include "plugin/script/script_lexer.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// strchr would also match the NUL that ends each of these sets.
bool IsOneOf(unsigned char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool StartsDelimiter(unsigned char c) { return IsOneOf(c, "+-*/=;(),><![]&|"); }
bool IsOperatorCharacter(unsigned char c) { return IsOneOf(c, "<>!=&|"); }
bool IsLineEndByte(unsigned char c) { return c == '\r' || c == '\n'; }
// Any byte outside this set stays in the word, such as '.' or a letter after digits, so "12ab" is
// one Number token.
bool EndsWord(unsigned char c) { return c == '\0' || c == '\t' || IsLineEndByte(c) || IsOneOf(c, " ;,+-<>/*=()![]&|"); }

bool IsOperatorPair(unsigned char first, unsigned char second) {
  // Only these six pairs join; any other operator byte stands alone, so "=<" scans as "=" then
  // "<".
  static const char* const kPairs[] = {"<=", ">=", "==", "!=", "&&", "||"};
  for (const char* pair : kPairs) {
    if (pair[0] == first && pair[1] == second) return true;
  }
  return false;
}

struct FunctionEntry {
  const char* name;
  int code;
  int arguments;
};

// These counts become token.argument_count. Argument kinds are checked separately by the
// signatures in RunBuiltin's file. The names are lower case because the word has already been
// lowered by LookupKeyword.
const FunctionEntry kFunctions[] = {
    {"nlines", kFunctionNlines, 0},   {"line", kFunctionLine, 1},       {"strlen", kFunctionStrlen, 1},
    {"setline", kFunctionSetline, 2}, {"delline", kFunctionDelline, 1}, {"insline", kFunctionInsline, 2},
    {"string", kFunctionString, 1},   {"integer", kFunctionInteger, 1}, {"message", kFunctionMessage, 1},
    {"char", kFunctionChar, 1},       {"substr", kFunctionSubstr, 3},   {"strlwr", kFunctionStrlwr, 1},
    {"strupr", kFunctionStrupr, 1},   {"strstr", kFunctionStrstr, 2},   {"random", kFunctionRandom, 1},
    {"date", kFunctionDate, 0},       {"time", kFunctionTime, 0},
};

// A quoted literal: the bytes up to the closing quote, of which the first 990 are
// kept and the rest passed over. Without a closing quote before the line end or the
// end of the text the token is Invalid and the scan stops at that byte.
void ScanLiteral(ScriptContext& context, char quote, TokenKind kind) {
  const char* text = context.text.get();
  Token& token = context.token;
  size_t at = context.position + 1;
  size_t kept = 0;
  while (text[at] != '\0' && !IsLineEndByte(static_cast<unsigned char>(text[at])) && text[at] != quote) {
    // Bytes past the 990th are read but not stored, so the 1000-byte buffer always has room for
    // the closing NUL.
    if (kept < kMaxTokenLength) token.text[kept++] = text[at];
    ++at;
  }
  token.text[kept] = '\0';
  if (text[at] == quote) {
    token.kind = kind;
    ++at;
  } else {
    token.kind = kInvalid;
  }
  // On an unterminated literal, position stays on the line end or NUL, so the next scan gives that
  // as its own token.
  context.position = at;
}

// A word or number: the bytes up to the next word end, at most 990 of them.
void ScanWord(ScriptContext& context) {
  const char* text = context.text.get();
  Token& token = context.token;
  size_t length = 0;
  // The 990-byte cap stops even inside a word; the next ScanToken reads the rest of that word as a
  // new token.
  while (length < kMaxTokenLength && !EndsWord(static_cast<unsigned char>(text[context.position]))) {
    token.text[length++] = text[context.position++];
  }
  token.text[length] = '\0';
}

}  // namespace

TokenKind ScanToken(ScriptContext& context) {
  Token& token = context.token;
  token.kind = kDelimiter;
  token.code = 0;
  token.argument_count = 0;
  token.text[0] = '\0';
  token.start = context.position;
  // Before a text is loaded, no byte is read and every call gives the end token.
  if (!context.loaded) {
    token.code = kCodeEndOfText;
    return token.kind;
  }
  const char* text = context.text.get();
  while (IsBlank(static_cast<unsigned char>(text[context.position]))) ++context.position;

  // start is set again after the blanks, so PutBackToken returns to the token itself rather than
  // to the blanks before it.
  token.start = context.position;
  const unsigned char c = static_cast<unsigned char>(text[token.start]);
  if (c == '\0') {
    token.code = kCodeEndOfText;
  } else if (IsLineEndByte(c)) {
    // A line ends with CR LF as the editor writes it, with a lone LF as Linux editors
    // write it, or with a lone CR; CR LF is one line end, not two.
    CopyText(token.text, "\r\n");
    token.code = kCodeLineEnd;
    ++context.position;
    // "\r\n" advances by two bytes and gives one line end, while "\n\r" gives two. token.text is
    // "\r\n" whichever form was read.
    if (c == '\r' && text[context.position] == '\n') ++context.position;
  } else if (StartsDelimiter(c)) {
    token.text[0] = static_cast<char>(c);
    token.text[1] = '\0';
    ++context.position;
    // Each operator byte, alone or paired, gets kCodeOperator; other delimiters such as ";", "("
    // and "+" keep code 0.
    if (IsOperatorCharacter(c)) {
      token.code = kCodeOperator;
      const unsigned char next = static_cast<unsigned char>(text[context.position]);
      if (IsOperatorPair(c, next)) {
        token.text[1] = static_cast<char>(next);
        token.text[2] = '\0';
        ++context.position;
      }
    }
  } else if (c == '"') {
    ScanLiteral(context, '"', kString);
  } else if (c == '\'') {
    ScanLiteral(context, '\'', kCharacter);
  } else if (IsDigit(c)) {
    token.kind = kNumber;
    ScanWord(context);
  } else if (IsLetter(c)) {
    ScanWord(context);
    int arguments = 0;
    // LookupKeyword lowers token.text in place, so the function lookup and an identifier's text
    // both see the lower-case word. Thus "IF" is a keyword, "STRLEN" a function, and "Count" and
    // "count" name the same identifier.
    if ((token.code = LookupKeyword(token.text)) != 0) {
      token.kind = kKeyword;
    } else if ((token.code = LookupFunction(token.text, &arguments)) != 0) {
      token.kind = kFunction;
      token.argument_count = arguments;
    } else {
      token.kind = kIdentifier;
    }
  } else {
    // An unknown byte becomes a one-byte Invalid token and is consumed, so scanning always moves
    // forward.
    token.kind = kInvalid;
    token.text[0] = static_cast<char>(c);
    token.text[1] = '\0';
    ++context.position;
  }
  return token.kind;
}

void PutBackToken(ScriptContext& context) { context.position = context.token.start; }

int LookupKeyword(char* word) {
  static const struct {
    const char* name;
    int code;
  } kKeywords[] = {{"if", kKeywordIf},     {"else", kKeywordElse},   {"goto", kKeywordGoto},
                   {"while", kKeywordWhile}, {"break", kKeywordBreak}, {"wend", kKeywordWend},
                   {"endif", kKeywordEndif}, {"rem", kKeywordRem}};
  LowerAscii(word);
  for (const auto& keyword : kKeywords) {
    if (std::strcmp(word, keyword.name) == 0) return keyword.code;
  }
  return 0;
}

int LookupFunction(const char* word, int* argument_count) {
  for (const FunctionEntry& function : kFunctions) {
    if (std::strcmp(word, function.name) == 0) {
      if (argument_count != nullptr) *argument_count = function.arguments;
      return function.code;
    }
  }
  if (argument_count != nullptr) *argument_count = 0;
  return 0;
}

bool IsDelimiter(const Token& token, const char* text) {
  return token.kind == kDelimiter && std::strcmp(token.text, text) == 0;
}

int CurrentLine(const ScriptContext& context) {
  if (!context.loaded) return 1;
  const char* text = context.text.get();
  int line = 1;
  // Only LF bytes count, so a CR LF pair adds one line.
  for (size_t i = 0; i < context.token.start && text[i] != '\0'; ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

}  // namespace corvane
