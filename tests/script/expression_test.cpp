// Assignments and value expressions: what a run leaves in its variables, and the
// error box when an expression cannot be computed.
#include <string>

#include <gtest/gtest.h>

#include "tests/script/script_runs.h"

namespace corvane_test {
namespace {

struct ValueCase {
  // One script, the variable to read after it, and its expected printed form: a number, a quoted
  // text, "none" or "unset".
  std::string script;
  const char* variable;
  std::string value;
};

void ExpectValues(ScriptRuns& runs, const std::vector<ValueCase>& cases) {
  // The same runs object serves every case, and each case must also end with no error.
  for (const ValueCase& c : cases) {
    runs.Run(c.script);
    EXPECT_EQ(runs.Value(c.variable), c.value) << c.script;
    EXPECT_EQ(runs.Error(), "none") << c.script;
  }
}

TEST(ScriptExpressionTest, ComputesWithPrecedenceKindsAndWrapping) {
  ScriptRuns runs;
  // Worked: -5 / 2 truncates toward zero to -2. 2147483647 + 1 wraps to -2147483648. 4294967297 is
  // 2^32 + 1, so it keeps 1. 65536 * 65536 is 2^32, which wraps to 0, plus 7. '\xE0' reads as the
  // unsigned byte 224.
  ExpectValues(runs, {
      {"x = 1 + 2 * 3", "x", "7"},
      {"x = (1 + 2) * 3", "x", "9"},
      {"x = -5 / 2", "x", "-2"},
      {"x = 5 / -2", "x", "-2"},
      {"x = 10 - 4 - 3", "x", "3"},
      {"x = 100 / 10 / 5", "x", "2"},
      {"x = -(2 + 3) * +2", "x", "-10"},
      {R"(x = "ab" + "cd")", "x", "'abcd'"},
      {R"(x = "")", "x", "''"},
      {"x = 'A'", "x", "65"},
      {"x = 'AB'", "x", "65"},
      {"x = '\xE0'", "x", "224"},
      {"x = 12ab", "x", "12"},
      {"x = 2147483647 + 1", "x", "-2147483648"},
      {"x = 4294967297", "x", "1"},
      {"x = 65536 * 65536 + 7", "x", "7"},
      {"m = 0 - 2147483647 - 1 x = m / -1", "x", "-2147483648"},
      {"m = 0 - 2147483647 - 1 x = -m", "x", "-2147483648"},
  });
}

TEST(ScriptExpressionTest, VariablesAreFoundWithoutRegardToCaseAndShareLines) {
  ScriptRuns runs;
  const std::string long_name(85, 'n');
  // long_name has 85 characters and its prefix 80; cut to 79, both name the same variable.
  ExpectValues(runs, {
      {"Total = 4 total = Total + 1", "total", "5"},
      {"a = 1 b = a + 1; c = b * 10", "c", "20"},
      {"a = 1\r\na = \"now text\"", "a", "'now text'"},
      // Names are cut to 79 characters, so these two are one variable.
      {long_name + " = 3 x = " + long_name.substr(0, 80), "x", "3"},
      // While its first value is computed the new variable exists without one.
      {"x = x", "x", "none"},
      {"a = 1 rem b = 2", "b", "unset"},
      {"a = 1 < 2", "a", "1"},
  });
}

TEST(ScriptExpressionTest, IndexGivesTheByteAtAPositionOrZero) {
  ScriptRuns runs;
  const std::string text = "s = \"abc\xE9\" ";
  // s[3] is the byte 0xE9, 233. s[4], s[10] and s[-1] lie outside the four bytes and give 0.
  ExpectValues(runs, {
      {text + "x = s[1]", "x", "98"},
      {text + "x = s[3]", "x", "233"},
      {text + "x = s[4]", "x", "0"},
      {text + "x = s[10]", "x", "0"},
      {text + "x = s[-1]", "x", "0"},
      {text + "x = s[1 + 1] + 1", "x", "100"},
  });
}

TEST(ScriptExpressionTest, ErrorsNameTheLineAndStopTheRun) {
  ScriptRuns runs;
  struct Case {
    std::string script;
    std::string error;
  } cases[] = {
      {"a = 1\r\nx = \"ab\" + 1\r\nb = 2", "line 2: 197"},
      {"x = \"ab\" - \"a\"", "line 1: 197"},
      {"x = \"ab\" * 2", "line 1: 197"},
      {"x = -\"ab\"", "line 1: 197"},
      {"x = --1", "line 1: 196"},
      {"x = 1 / 0", "line 1: 211"},
      {"x = \"a\" / 0", "line 1: 197"},
      {"a = 1\r\n\r\nx = y + 1", "line 3: 199"},
      {"x = x + 1", "line 1: 197"},
      {"x = (1 + 2", "line 1: 196"},
      {"x = 1 +\r\ny = 2", "line 1: 196"},
      {"x =", "line 1: 196"},
      {"x = ''", "line 1: 196"},
      {"x 1", "line 1: 196"},
      {"x = _", "line 1: 196"},
      {"s = 1 x = s[0]", "line 1: 197"},
      {"s = \"ab\" x = s[\"a\"]", "line 1: 197"},
      {"s = \"ab\" x = s[0", "line 1: 196"},
      {"goto label", "line 1: 196"},
  };
  for (const Case& c : cases) {
    runs.Run(c.script);
    EXPECT_EQ(runs.Error(), c.error) << c.script;
  }
  runs.Run("a = 1\r\nx = \"ab\" + 1\r\nb = 2");
  EXPECT_EQ(runs.Value("a"), "1") << "statements before the error took effect";
  EXPECT_EQ(runs.Value("b"), "unset") << "nothing after it ran";
}

TEST(ScriptExpressionTest, DeepNestingAndHugeTextsStopWithTheMemoryError) {
  ScriptRuns runs;
  // 100 levels of parentheses still compute; the cases below use 100000 levels and 20000 nested
  // calls.
  runs.Run("x = " + std::string(100, '(') + "1" + std::string(100, ')'));
  EXPECT_EQ(runs.Value("x"), "1");
  EXPECT_EQ(runs.Error(), "none");
  runs.Run("x = " + std::string(100000, '(') + "1");
  EXPECT_EQ(runs.Error(), "line 1: 198");
  runs.Run("if " + std::string(100000, '(') + "1");
  EXPECT_EQ(runs.Error(), "line 1: 198");
  std::string calls;
  for (int i = 0; i < 20000; ++i) calls += "string(";
  runs.Run("x = " + calls + "1");
  EXPECT_EQ(runs.Error(), "line 1: 198");

  // Doubling a text without end runs into the limit of a Text, not out of memory.
  runs.Run(Lines({"s = \"0123456789abcdef\"", "while 1", "s = s + s", "wend"}));
  EXPECT_EQ(runs.Error(), "line 3: 198");
  // The text doubles from 16 bytes until 16 << 20 bytes; the next doubling fails. The printed
  // value adds the two quotes.
  EXPECT_EQ(runs.Value("s").size(), (16u << 20) + 2);
}

}  // namespace
}  // namespace corvane_test
