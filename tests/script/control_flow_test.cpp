// Conditions, if/else/endif, while/wend/break and comments, as a run executes them
// straight from the text.
#include <string>

#include <gtest/gtest.h>

#include "tests/script/script_runs.h"

namespace corvane_test {
namespace {

// Runs `condition` as an if and gives "taken", "skipped" or the error.
std::string IfOutcome(ScriptRuns& runs, const std::string& prelude, const std::string& condition) {
  runs.Run(Lines({prelude, "r = 0", "if " + condition, "r = 1", "endif"}));
  std::string error = runs.Error();
  if (error != "none") return error;
  return runs.Value("r") == "1" ? "taken" : "skipped";
}

TEST(ScriptConditionTest, ComparesCombinesAndNegates) {
  ScriptRuns runs;
  // All four variables are set on one line, since statements may share a line.
  const std::string vars = "a = 1 b = 2 s = \"abc\" t = \"abd\"";
  struct Case {
    std::string condition;
    std::string outcome;
  } cases[] = {
      {"a == 1", "taken"},
      {"a != 1", "skipped"},
      {"a < b", "taken"},
      {"a<=b", "taken"},
      {"b >= 3", "skipped"},
      {"b > a", "taken"},
      // Only a single operand: "a + 1 > 2" tests a alone, the rest of the line is passed over.
      {"a + 1 > 2", "taken"},
      {"a = 1", "line 3: 196"},
      {"a ! b", "line 3: 196"},
      // Chained relations compare the 0 or 1 of the left one.
      {"3 > 2 > 1", "skipped"},
      {"1 < 2 < 3", "taken"},
      {"s < t", "taken"},
      {"s == \"abc\"", "taken"},
      {"\"B\" < \"a\"", "taken"},
      {"\"\xE0\" > \"a\"", "taken"},
      {"s == 1", "line 3: 197"},
      {"!0", "taken"},
      {"!(a == 1)", "skipped"},
      {"!s", "line 3: 197"},
      {"s", "line 3: 197"},
      {"a == 1 & b == 2", "taken"},
      {"a == 1 && b == 3", "skipped"},
      {"a == 2 | b == 2", "taken"},
      {"0 || 0", "skipped"},
      {"1 | 0 & 0", "skipped"},
      {"(1 | 0) & 1", "taken"},
      {"s & 1", "line 3: 197"},
      // Both sides are always evaluated.
      {"0 & line(100)", "line 3: 201"},
      {"1 | nothing", "line 3: 199"},
      {"strlen(s) == 3", "taken"},
      {"(a == 1", "line 3: 196"},
      {"", "line 3: 196"},
  };
  // The runs object is reused across cases. Worked cases: "3 > 2 > 1" gives 1 then 1 > 1, which is
  // 0, so skipped. "1 | 0 & 0" is skipped, so | and & are applied left to right: (1 | 0) & 0.
  // "\"\xE0\" > \"a\"" compares bytes as unsigned, 0xE0 against 0x61.
  for (const Case& c : cases) EXPECT_EQ(IfOutcome(runs, vars, c.condition), c.outcome) << c.condition;
  runs.Run("if");
  EXPECT_EQ(runs.Error(), "line 1: 196") << "a condition missing at the end of the text";
}

TEST(ScriptControlFlowTest, IfElseEndif) {
  ScriptRuns runs;
  const std::string script = Lines({"if c", "  r = \"then\"", "  if 0", "    x = 1", "  else", "    r = r + \" inner\"",
                                    "  endif", "else", "  if 1", "    r = \"nested\"", "  endif", "  r = r + \" else\"",
                                    "endif", "done = 1"});
  // With c = 1 the then-branch sets "then", skips "if 0" and takes its else, giving 'then inner'.
  runs.Run("c = 1\r\n" + script);
  EXPECT_EQ(runs.Value("r"), "'then inner'");
  EXPECT_EQ(runs.Value("x"), "unset");
  EXPECT_EQ(runs.Value("done"), "1");
  runs.Run("c = 0\r\n" + script);
  EXPECT_EQ(runs.Value("r"), "'nested else'") << "the skipped branch holds an if and an else of its own";
  EXPECT_EQ(runs.Value("x"), "unset");
  EXPECT_EQ(runs.Value("done"), "1");
  EXPECT_EQ(runs.Error(), "none");
}

TEST(ScriptControlFlowTest, SkippingIsBlindAfterAnOperatorOnTheSameLine) {
  ScriptRuns runs;
  // The "=" of the assignment hides the endif on its line, so the skip ends at the next one.
  runs.Run(Lines({"if 0 x = 1 endif", "y = 1", "endif", "z = 1"}));
  EXPECT_EQ(runs.Value("x"), "unset");
  EXPECT_EQ(runs.Value("y"), "unset");
  EXPECT_EQ(runs.Value("z"), "1");
  EXPECT_EQ(runs.Error(), "none");
  // The endif on the first line is hidden, and no later endif exists, so nothing after the if runs
  // and no error is raised.
  runs.Run(Lines({"if 0 x = 1 endif", "y = 1"}));
  EXPECT_EQ(runs.Value("y"), "unset") << "no later endif: the skip ends the script";
  EXPECT_EQ(runs.Error(), "none");
}

TEST(ScriptControlFlowTest, OpenIfCountStaysUpAfterASkippedBranch) {
  ScriptRuns runs;
  runs.Run(Lines({"if 0", "endif", "endif", "a = 1", "endif"}));
  EXPECT_EQ(runs.Value("a"), "1") << "one unmatched endif is accepted";
  EXPECT_EQ(runs.Error(), "line 5: 207");
  struct Case {
    std::string script;
    std::string error;
  } cases[] = {
      {"a = 1\r\nendif", "line 2: 207"},
      {"else", "line 1: 206"},
      {"if 1\r\nendif\r\nelse", "line 3: 206"},
      // The endif that ends the skip of an else leaves its if counted as open.
      {"if 1\r\nelse\r\nendif\r\nendif\r\nendif", "line 5: 207"},
      {"if \"x\"\r\nendif", "line 1: 197"},
      {"if 1 endif", "none"},
  };
  for (const Case& c : cases) {
    runs.Run(c.script);
    EXPECT_EQ(runs.Error(), c.error) << c.script;
  }
}

TEST(ScriptControlFlowTest, WhileWendAndBreak) {
  ScriptRuns runs;
  // i runs 1 to 5, so sum is 1 + 2 + 3 + 4 + 5 = 15, and the loop ends with i at 5.
  runs.Run(Lines({"i = 0 sum = 0", "while i < 5", "i = i + 1", "sum = sum + i", "wend", "after = i"}));
  EXPECT_EQ(runs.Value("sum"), "15");
  EXPECT_EQ(runs.Value("after"), "5");
  EXPECT_EQ(runs.Error(), "none");

  runs.Run(Lines({"i = 0", "while 1", "i = i + 1", "if i == 3", "break", "endif", "wend", "after = i"}));
  EXPECT_EQ(runs.Value("after"), "3") << "break inside an if leaves the loop";
  EXPECT_EQ(runs.Error(), "none");

  // Each of the three outer rounds runs the inner body twice before break, so n grows by 2 per
  // round: 6.
  runs.Run(Lines({"i = 0 n = 0", "while i < 3", "i = i + 1 j = 0", "while j < 4", "j = j + 1 n = n + 1", "if j == 2",
                  "break", "endif", "wend", "wend"}));
  EXPECT_EQ(runs.Value("n"), "6") << "break leaves only the inner loop";

  runs.Run(Lines({"while 0", "x = 1"}));
  EXPECT_EQ(runs.Value("x"), "unset");
  EXPECT_EQ(runs.Error(), "none") << "a false while without wend ends the script";

  struct Case {
    std::string script;
    std::string error;
  } cases[] = {
      {"a = 1\r\nwend", "line 2: 204"},
      {"while 1\r\nbreak\r\nx = 1", "line 3: 205"},
      {"break\r\nwend", "line 2: 204"},
      {"while \"x\"\r\nwend", "line 1: 197"},
      {"while x\r\nwend", "line 1: 199"},
  };
  for (const Case& c : cases) {
    runs.Run(c.script);
    EXPECT_EQ(runs.Error(), c.error) << c.script;
  }
}

// n nested loops, each running its body once; the innermost body sets `inner`.
std::string NestedLoops(int n) {
  std::string script;
  // Each loop's variable starts at 0 so its body runs once, then the increment makes the next test
  // false.
  for (int i = 1; i <= n; ++i) script += "n" + std::to_string(i) + " = 0\r\n";
  for (int i = 1; i <= n; ++i) {
    std::string name = "n" + std::to_string(i);
    script += "while " + name + " < 1\r\n" + name + " = " + name + " + 1\r\n";
  }
  script += "inner = 1\r\n";
  for (int i = 1; i <= n; ++i) script += "wend\r\n";
  return script + "done = 1";
}

TEST(ScriptControlFlowTest, ThirtyLoopsNestButNotThirtyOne) {
  ScriptRuns runs;
  runs.Run(NestedLoops(30));
  EXPECT_EQ(runs.Error(), "none");
  EXPECT_EQ(runs.Value("inner"), "1");
  EXPECT_EQ(runs.Value("done"), "1");
  runs.Run(NestedLoops(31));
  EXPECT_EQ(runs.Error(), "line " + std::to_string(31 + 2 * 30 + 1) + ": 203");
  EXPECT_EQ(runs.Value("inner"), "unset");
}

TEST(ScriptControlFlowTest, CommentsAndPassedOverTokens) {
  ScriptRuns runs;
  // rem hides the rest of its line. The ">" line is dropped entirely, while the ";" line's tokens
  // are passed over up to "e = 5", which still runs.
  runs.Run(Lines({"rem a = 1", "b = 2 rem c = 3", "> d = 4", "; 12 \"text\" 'c' , goto _ e = 5"}));
  EXPECT_EQ(runs.Value("a"), "unset");
  EXPECT_EQ(runs.Value("b"), "2");
  EXPECT_EQ(runs.Value("c"), "unset");
  EXPECT_EQ(runs.Value("d"), "unset");
  EXPECT_EQ(runs.Value("e"), "5");
  EXPECT_EQ(runs.Error(), "none");

  // A comment ends at a bare LF as at CR LF.
  runs.Run("a = 1\nrem note\nb = 2");
  EXPECT_EQ(runs.Value("a"), "1");
  EXPECT_EQ(runs.Value("b"), "2");
  runs.Run("rem note\nb = 2 rem c = 3\nc = 4");
  EXPECT_EQ(runs.Value("b"), "2");
  EXPECT_EQ(runs.Value("c"), "4");
  EXPECT_EQ(runs.Error(), "none");

  // A NUL ends the text.
  runs.Run(std::string("a = 1\r\n\0b = 2", 13));
  EXPECT_EQ(runs.Value("a"), "1");
  EXPECT_EQ(runs.Value("b"), "unset");
}

}  // namespace
}  // namespace corvane_test
