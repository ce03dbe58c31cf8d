// How script text is cut into tokens, stepped back over and counted in lines.
#include "plugin/script/script_lexer.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Copies the text into a zero-filled buffer one byte longer than the text, so a NUL always follows
// the last character. Resetting position to 0 makes the next ScanToken start at the first byte.
void Load(ScriptContext& context, const std::string& text) {
  context.text.reset(new char[text.size() + 1]());
  std::memcpy(context.text.get(), text.data(), text.size());
  context.loaded = true;
  context.position = 0;
}

// Gives the token the string the cases compare. Delimiter codes for end of text, line end and
// operator get their own names, and every other kind indexes kKinds by token.kind. Keywords add
// their code and functions add code/argument count, e.g. "Function substr 11/3".
std::string Describe(const Token& token) {
  // Ordered by the kind values, since token.kind indexes this array directly.
  static const char* const kKinds[] = {"Delimiter", "Identifier", "Number",    "Keyword",
                                       "Function",  "String",     "Character", "Invalid"};
  if (token.kind == kDelimiter && token.code == kCodeEndOfText) return "End";
  if (token.kind == kDelimiter && token.code == kCodeLineEnd) return "LineEnd";
  if (token.kind == kDelimiter && token.code == kCodeOperator) return std::string("Operator ") + token.text;
  std::string described = std::string(kKinds[token.kind]) + " " + token.text;
  if (token.kind == kKeyword) described += " " + std::to_string(token.code);
  if (token.kind == kFunction) described += " " + std::to_string(token.code) + "/" + std::to_string(token.argument_count);
  return described;
}

// Every token up to and including the end, which repeats.
std::vector<std::string> Tokens(const std::string& text) {
  ScriptContext context;
  Load(context, text);
  std::vector<std::string> tokens;
  // The guard of 100 scans stops a lexer that never reaches the end from looping forever; no case
  // has that many tokens.
  for (int guard = 0; guard < 100; ++guard) {
    ScanToken(context);
    tokens.push_back(Describe(context.token));
    if (tokens.back() == "End") break;
  }
  // One more scan after End must give End again.
  ScanToken(context);
  EXPECT_EQ(Describe(context.token), "End") << "the end repeats";
  return tokens;
}

using List = std::vector<std::string>;

TEST(ScriptLexerTest, CutsTextIntoTokens) {
  struct Case {
    std::string text;
    List tokens;
  } cases[] = {
      {"a<=b", {"Identifier a", "Operator <=", "Identifier b", "End"}},
      {"a< =b", {"Identifier a", "Operator <", "Operator =", "Identifier b", "End"}},
      {"<> !== &&& ||", {"Operator <", "Operator >", "Operator !=", "Operator =", "Operator &&", "Operator &",
                          "Operator ||", "End"}},
      {"+-*/;(),[]", {"Delimiter +", "Delimiter -", "Delimiter *", "Delimiter /", "Delimiter ;", "Delimiter (",
                      "Delimiter )", "Delimiter ,", "Delimiter [", "Delimiter ]", "End"}},
      {"IF If Line Total", {"Keyword if 1", "Keyword if 1", "Function line 2/1", "Identifier total", "End"}},
      {"else goto while break wend endif rem",
       {"Keyword else 2", "Keyword goto 3", "Keyword while 4", "Keyword break 5", "Keyword wend 6",
        "Keyword endif 7", "Keyword rem 9", "End"}},
      {"nlines substr date", {"Function nlines 1/0", "Function substr 11/3", "Function date 16/0", "End"}},
      {"x_1 _x", {"Identifier x_1", "Invalid _", "Identifier x", "End"}},
      {"12ab.5+1", {"Number 12ab.5", "Delimiter +", "Number 1", "End"}},
      {"a\"b\" 'AB' \"\"", {"Identifier a\"b\"", "Character AB", "String ", "End"}},
      {"x = \"abc\r\ny", {"Identifier x", "Operator =", "Invalid abc", "LineEnd", "Identifier y", "End"}},
      {"'ab", {"Invalid ab", "End"}},
      {"a \t ", {"Identifier a", "End"}},
      {"", {"End"}},
      // LF, CR LF and a lone CR each end a line; CR LF is one line end, LF CR two.
      {"\nrem x\ny", {"LineEnd", "Keyword rem 9", "Identifier x", "LineEnd", "Identifier y", "End"}},
      {"a\r\nb\r", {"Identifier a", "LineEnd", "Identifier b", "LineEnd", "End"}},
      {"a\rb\n\rc", {"Identifier a", "LineEnd", "Identifier b", "LineEnd", "LineEnd", "Identifier c", "End"}},
      {"x = \"abc\ny", {"Identifier x", "Operator =", "Invalid abc", "LineEnd", "Identifier y", "End"}},
      {"#\x80" "a\x80", {"Invalid #", "Invalid \x80", "Identifier a\x80", "End"}},
  };
  // Each case is scanned on a fresh context, and streaming c.text names the case that failed.
  // Operators take the longest match: "!==" is "!=" then "=", and "&&&" is "&&" then "&", while
  // "<>" and "< =" stay two tokens. After its first character a word runs on through letters,
  // digits, dots and quotes.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(ScriptLexerTest, LongWordsAreSplitAndLongLiteralsCutAtTheirClosingQuote) {
  const std::string word(1000, 'w');
  // A 1000-character word comes out as a 990-character token and a 10-character one, so 990 is the
  // longest token text. 995 digits split likewise into 990 and 5.
  EXPECT_EQ(Tokens(word), (List{"Identifier " + word.substr(0, 990), "Identifier " + word.substr(990), "End"}));
  const std::string digits(995, '7');
  EXPECT_EQ(Tokens(digits), (List{"Number " + digits.substr(0, 990), "Number 77777", "End"}));
  const std::string inside(1200, 's');
  // A literal longer than 990 keeps only its first 990 characters, but the scan still runs to the
  // closing quote, so the next token is x and not the rest of the literal.
  EXPECT_EQ(Tokens("\"" + inside + "\"x"), (List{"String " + inside.substr(0, 990), "Identifier x", "End"}));
  EXPECT_EQ(Tokens("'" + inside + "'x"), (List{"Character " + inside.substr(0, 990), "Identifier x", "End"}));
  // An unclosed string is cut the same way and still stops at the CR LF.
  EXPECT_EQ(Tokens("\"" + inside + "\r\nx"), (List{"Invalid " + inside.substr(0, 990), "LineEnd", "Identifier x", "End"}));
}

// After each scan, PutBackToken must leave the token as it is and make the next ScanToken return
// the same token, ending at the same position. The text mixes words, a number, both literals, a
// two-character operator, an unclosed string, a high byte and line ends.
TEST(ScriptLexerTest, PutBackMakesTheNextScanReadTheSameToken) {
  const std::string text = "word 12 \"str\" 'c' <= \"open\r\n( \x80 \r\n";
  ScriptContext context;
  Load(context, text);
  for (int guard = 0; guard < 20; ++guard) {
    ScanToken(context);
    const std::string first = Describe(context.token);
    const size_t after = context.position;
    PutBackToken(context);
    EXPECT_EQ(Describe(context.token), first) << "the token stays as it was";
    ScanToken(context);
    EXPECT_EQ(Describe(context.token), first);
    EXPECT_EQ(context.position, after) << first;
    if (first == "End") break;
  }
}

TEST(ScriptLexerTest, LookupsFoldCaseAndKnowTheTables) {
  // A writable array is passed because LookupKeyword lowercases the word in place, as the check on
  // word afterwards shows.
  char word[] = "WeNd";
  EXPECT_EQ(LookupKeyword(word), kKeywordWend);
  EXPECT_STREQ(word, "wend");
  char other[] = "Strlen";
  // A function name is not a keyword, so the result is 0.
  EXPECT_EQ(LookupKeyword(other), 0);
  int arguments = -1;
  // LookupFunction reports the argument count through its pointer: 2 for "insline", 0 for "time".
  EXPECT_EQ(LookupFunction("insline", &arguments), kFunctionInsline);
  EXPECT_EQ(arguments, 2);
  EXPECT_EQ(LookupFunction("time", &arguments), kFunctionTime);
  EXPECT_EQ(arguments, 0);
  // A keyword is not a function, so the result is 0.
  EXPECT_EQ(LookupFunction("if", &arguments), 0);
}

TEST(ScriptLexerTest, CurrentLineIsTheLineOfTheCurrentToken) {
  ScriptContext context;
  // With no text loaded the line is already 1.
  EXPECT_EQ(CurrentLine(context), 1) << "before any text is loaded";
  Load(context, "a\r\nb\nc\r\n\r\nd");
  std::vector<int> lines;
  do {
    ScanToken(context);
    lines.push_back(CurrentLine(context));
  } while (context.token.code != kCodeEndOfText);
  // a, its line end, b, its LF, c, line end, line end, d, end.
  EXPECT_EQ(lines, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 5, 5}));
}

}  // namespace
}  // namespace corvane
