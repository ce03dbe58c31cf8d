// The built-in functions on the headless host's editor.
#include <string>

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "tests/script/script_runs.h"
#include "tests/support/code_page_scope.h"

namespace corvane_test {
namespace {

// Three line ends in turn: CRLF, LF, and none on the last line. Lines are numbered from 0.
const char kThreeLines[] = "first\r\nsecond\nthird";

TEST(ScriptFunctionsTest, ReadTheEditor) {
  ScriptRuns runs;
  struct Case {
    std::string editor;
    std::string script;
    std::string value;
    std::string error;
  } cases[] = {
      {kThreeLines, "x = nlines()", "3", "none"},
      {"", "x = nlines()", "0", "none"},
      {kThreeLines, "x = line(1)", "'second'", "none"},
      {kThreeLines, "x = line(2)", "'third'", "none"},
      {kThreeLines, "x = line(1 + 1) + line(0)", "'thirdfirst'", "none"},
      // x exists from the start of its assignment, without a value.
      {kThreeLines, "a = 1\r\nx = line(3)", "none", "line 2: 201"},
      {"", "x = line(0)", "none", "line 1: 201"},
      {kThreeLines, "x = line(\"1\")", "none", "line 1: 200"},
      {kThreeLines, "x = nlines(1)", "none", "line 1: 200"},
      {kThreeLines, "x = nlines", "none", "line 1: 200"},
  };
  for (const Case& c : cases) {
    // Each case resets the editor, so the cases do not depend on one another.
    runs.SetEditor(c.editor);
    runs.Run(c.script);
    EXPECT_EQ(runs.Value("x"), c.value) << c.script;
    EXPECT_EQ(runs.Error(), c.error) << c.script;
  }
}

TEST(ScriptFunctionsTest, ChangeTheEditorKeepingEachLinesEnd) {
  ScriptRuns runs;
  struct Case {
    std::string script;
    std::string editor;
  } cases[] = {
      {"setline(\"2nd\", 1)", "first\r\n2nd\nthird"},
      {"setline(\"\", 0) setline(line(2) + \"!\", 2)", "\r\nsecond\nthird!"},
      {"setline(\"x\", 3)", kThreeLines},
      {"delline(0)", "second\nthird"},
      {"delline(2) delline(1)", "first\r\n"},
      {"insline(1, 0)", "first\r\n\r\nsecond\nthird"},
      {"insline(1, 1)", "first\r\nsecond\r\n\nthird"},
      {"insline(0, 0) setline(\"top\", 0)", "top\r\nfirst\r\nsecond\nthird"},
      // On the last line an empty line is appended.
      {"insline(nlines() - 1, 1) n = nlines() setline(\"end\", n - 1)", "first\r\nsecond\nthird\r\nend"},
      // A line that does not exist is left alone, and no other line is touched.
      {"delline(3) delline(-5)", kThreeLines},
      {"insline(7, 0)", kThreeLines},
  };
  // setline, delline and insline must keep each remaining line's own CRLF, LF or missing end, as
  // the expected texts show.
  for (const Case& c : cases) {
    runs.SetEditor(kThreeLines);
    runs.Run(c.script);
    EXPECT_EQ(runs.Editor(), c.editor) << c.script;
    EXPECT_EQ(runs.Error(), "none") << c.script;
  }
}

TEST(ScriptFunctionsTest, InsertingAtTheEndOfAMissingLineSaysSoAndCarriesOn) {
  ScriptRuns runs;
  runs.SetEditor(kThreeLines);
  runs.Run("insline(7, 1) x = 1");
  EXPECT_EQ(runs.Editor(), kThreeLines);
  EXPECT_EQ(runs.Value("x"), "1");
  // The failure shows one error box with "ECTL_GETSTRING", while the run carries on and x is still
  // set.
  ASSERT_EQ(runs.ErrorBoxes().size(), 1u);
  EXPECT_EQ(runs.ErrorBoxes()[0].message, "ECTL_GETSTRING");
}

TEST(ScriptFunctionsTest, ConvertAndCutValues) {
  // The cp866 code page holds for this test's runs and is restored when the scope ends.
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  ScriptRuns runs;
  struct Case {
    std::string expression;
    std::string value;
  } cases[] = {
      {"strlen(\"abc\")", "3"},
      {"strlen(\"\")", "0"},
      {"string(-42)", "'-42'"},
      {"string(2147483647 + 1)", "'-2147483648'"},
      {"integer(\"12abc\")", "12"},
      {"integer(\"abc\")", "0"},
      {"integer(\" \t-7 apples\")", "-7"},
      {"integer(\"+5\")", "5"},
      {"integer(\"4294967298\")", "2"},
      {"char(321)", "'A'"},
      {"char(256)", "''"},
      {"char(0)", "''"},
      {"substr(\"abcdef\", 2, 3)", "'cde'"},
      {"substr(\"abcdef\", 10, 3)", "''"},
      {"substr(\"abcdef\", 6, 3)", "''"},
      {"substr(\"abcdef\", 2, -1)", "'cdef'"},
      {"substr(\"abcdef\", -1, 2)", "''"},
      {"substr(\"abcdef\", 0, 0)", "''"},
      {"strlwr(\"AbC-\xC0z\")", "'abc-\xC0z'"},
      {"strupr(\"AbC-\xE0z\")", "'ABC-\xE0Z'"},
      {"strstr(\"abcabc\", \"ca\")", "2"},
      {"strstr(\"abc\", \"x\")", "-1"},
      {"strstr(\"abc\", \"\")", "0"},
      {"random(1)", "0"},
      {"random(0)", "0"},
  };
  // Worked: char(321) keeps the low byte, 321 - 256 = 65, which is 'A'. char(256) keeps 0, giving
  // ''. integer("4294967298") wraps 2^32 + 2 to 2. substr with length -1 takes the rest of the
  // text.
  for (const Case& c : cases) {
    runs.Run("x = " + c.expression);
    EXPECT_EQ(runs.Value("x"), c.value) << c.expression;
    EXPECT_EQ(runs.Error(), "none") << c.expression;
  }
}

TEST(ScriptFunctionsTest, OnTheUtf8PageTextCountsCharacters) {
  // On the UTF-8 page, lengths and positions count characters: "Привет😀" is 6 + 1 = 7, and "мир"
  // starts at position 8.
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  ScriptRuns runs;
  struct Case {
    std::string expression;
    std::string value;
  } cases[] = {
      {"strlen(\"Привет😀\")", "7"},
      {"substr(\"Привет, мир\", 8, 3)", "'мир'"},
      {"substr(\"日本語テキスト\", 1, 2)", "'本語'"},
      {"substr(\"ab😀cd\", 2, -1)", "'😀cd'"},
      {"substr(\"Привет\", 6, 1)", "''"},
      {"strstr(\"Привет, мир\", \"мир\")", "8"},
  };
  for (const Case& c : cases) {
    runs.Run("x = " + c.expression);
    EXPECT_EQ(runs.Value("x"), c.value) << c.expression;
    EXPECT_EQ(runs.Error(), "none") << c.expression;
  }
}

TEST(ScriptFunctionsTest, WrongKindsAndBrokenCallsAreError5) {
  ScriptRuns runs;
  for (const char* call : {"strlen(1)", "setline(1, 1)", "setline(\"a\", \"1\")", "delline(\"0\")", "insline(0, \"1\")",
                           "string(\"1\")", "integer(1)", "char(\"a\")", "substr(\"abc\", \"1\", 1)", "strlwr(1)",
                           "strupr(1)", "strstr(\"a\", 1)", "random(\"1\")", "strlen(\"a\", \"b\")",
                           "substr(\"abc\" 1, 1)", "date(", "time)"}) {
    runs.SetEditor(kThreeLines);
    runs.Run(std::string("x = ") + call);
    EXPECT_EQ(runs.Error(), "line 1: 200") << call;
    EXPECT_EQ(runs.Editor(), kThreeLines) << call;
  }
  runs.Run("x = strlen(\"a\"");
  EXPECT_EQ(runs.Error(), "line 1: 200");
  // The function runs before its ")" is checked.
  runs.SetEditor(kThreeLines);
  runs.Run("setline(\"changed\", 0\r\nx = 1");
  EXPECT_EQ(runs.Error(), "line 1: 200");
  EXPECT_EQ(runs.Editor(), "changed\r\nsecond\nthird");
  EXPECT_EQ(runs.Value("x"), "unset");
}

TEST(ScriptFunctionsTest, AStatementAfterACallOnTheSameLineRuns) {
  ScriptRuns runs;
  runs.SetEditor(kThreeLines);
  runs.Run("delline(0) delline(0) x = nlines() message(x) message(\"two\")");
  EXPECT_EQ(runs.Editor(), "third");
  EXPECT_EQ(runs.Value("x"), "1");
  EXPECT_EQ(runs.PlainBoxes().size(), 2u);
  runs.Run("a = 1 substr(\"abc\", 0, 1) b = 2");
  EXPECT_EQ(runs.Value("b"), "2") << "substr has the code of the end of the text, but is no end";
}

TEST(ScriptFunctionsTest, MessageShowsItsValueAndWaits) {
  ScriptRuns runs;
  runs.harness.ui.AnswerMessage(0);
  // "x = y" fails because y is unset, so the third message never runs and only two boxes appear.
  runs.Run("message(\"Hello\") message(0 - 12) x = y message(x)");
  const std::string ok = runs.harness.Msg(11);
  // Each box holds an empty line, the value, an empty line and the plugin's message 11.
  EXPECT_EQ(runs.PlainBoxes(), (std::vector<std::vector<std::string>>{{"", "Hello", "", ok}, {"", "-12", "", ok}}));
  EXPECT_EQ(runs.Error(), "line 1: 199");
  for (const host::UiCall* box : runs.harness.ui.Questions()) EXPECT_EQ(box->buttons, 1);
}

// The numbers of `text` where `pattern` has "9"s, when the other characters match.
std::vector<int> Fields(const std::string& text, const std::string& pattern) {
  // Worked: "'12.05.2025'" against "'99.99.9999'" gives {12, 5, 2025}. A differing length, a
  // non-digit at a '9', or any other mismatch gives an empty list.
  std::vector<int> fields;
  if (text.size() != pattern.size()) return fields;
  int field = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] != '9') {
      if (text[i] != pattern[i]) return {};
      if (field >= 0) fields.push_back(field);
      field = -1;
    } else if (text[i] >= '0' && text[i] <= '9') {
      field = (field < 0 ? 0 : field * 10) + (text[i] - '0');
    } else {
      return {};
    }
  }
  if (field >= 0) fields.push_back(field);
  return fields;
}

TEST(ScriptFunctionsTest, DateTimeAndRandomNumbers) {
  ScriptRuns runs;
  runs.Run("d = date() t = time()");
  const std::vector<int> date = Fields(runs.Value("d"), "'99.99.9999'");
  ASSERT_EQ(date.size(), 3u) << runs.Value("d");
  EXPECT_TRUE(date[0] >= 1 && date[0] <= 31 && date[1] >= 1 && date[1] <= 12 && date[2] >= 2024) << runs.Value("d");
  const std::vector<int> time = Fields(runs.Value("t"), "'99:99:99'");
  ASSERT_EQ(time.size(), 3u) << runs.Value("t");
  // Seconds up to 60 leave room for a leap second.
  EXPECT_TRUE(time[0] <= 23 && time[1] <= 59 && time[2] <= 60) << runs.Value("t");

  // random(-5) gives 0 to 4, and in 500 draws each of them.
  runs.Run(Lines({"i = 0 bad = 0 seen = \"-----\"", "while i < 500", "r = random(-5)", "if r < 0 | r > 4", "bad = bad + 1",
                  "else", "seen = substr(seen, 0, r) + \"x\" + substr(seen, r + 1, 5)", "endif", "i = i + 1", "wend"}));
  EXPECT_EQ(runs.Error(), "none");
  EXPECT_EQ(runs.Value("bad"), "0");
  EXPECT_EQ(runs.Value("seen"), "'xxxxx'");
}

}  // namespace
}  // namespace corvane_test
