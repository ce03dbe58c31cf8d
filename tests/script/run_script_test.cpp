// Running a script file as the editor menu does: loading it, the one box that tells
// the user why a run ended early, and stopping a run with the break key.
#include "plugin/script/run_script.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/script/script_runs.h"

namespace corvane_test {
namespace {

// The script swaps each "NAME" for "Ann", with p + 4 skipping the four letters. It then uses
// insline and setline to put "-- ANN" before the final empty line. The empty last entry of Lines
// makes the file end with CR LF.
TEST(RunScriptTest, RunsAFileOnTheEditor) {
  ScriptRuns runs;
  runs.SetEditor("Dear NAME,\r\nthanks.\r\n");
  runs.RunFile(Lines({"rem greet by name", "i = 0", "while i < nlines()", "  s = line(i)", "  p = strstr(s, \"NAME\")",
                      "  if p >= 0", "    setline(substr(s, 0, p) + \"Ann\" + substr(s, p + 4, -1), i)", "  endif",
                      "  i = i + 1", "wend", "insline(nlines() - 1, 1)", "setline(\"-- \" + strupr(\"ann\"), nlines() - 1)",
                      ""}));
  EXPECT_EQ(runs.Editor(), "Dear Ann,\r\nthanks.\r\n-- ANN\r\n");
  EXPECT_TRUE(runs.harness.ui.calls.empty()) << "a clean run shows nothing";
}

TEST(RunScriptTest, AFileWithLfLineEndsRunsEveryLine) {
  ScriptRuns runs;
  runs.SetEditor("one\r\ntwo");
  // Each LF-ended line runs on its own; otherwise the rem would swallow both setline calls.
  runs.RunFile("rem written on Linux\nsetline(\"ONE\", 0)\nsetline(\"TWO\", 1)\n");
  EXPECT_EQ(runs.Editor(), "ONE\r\nTWO") << "the comment ends at its LF";
  EXPECT_TRUE(runs.harness.ui.calls.empty());

  // Run takes text directly, here with LF and CR LF mixed in one script.
  runs.Run("x = 1\ny = 2\r\nz = x + y");
  EXPECT_EQ(runs.Value("y"), "2");
  EXPECT_EQ(runs.Value("z"), "3");

  runs.RunFile("x = 1\nrem fine\ny = x / 0\n");
  EXPECT_EQ(runs.Error(), "line 3: 211") << "errors name the LF-ended line";
}

TEST(RunScriptTest, TheErrorBoxNamesTheLineAndTheError) {
  ScriptRuns runs;
  runs.SetEditor("one\r\ntwo");
  // With x = 10 the third line divides by zero and the run stops there. The first setline stays
  // and the last never runs.
  runs.RunFile("setline(\"ONE\", 0)\r\nx = 10\r\ny = x / (x - 10)\r\nsetline(\"TWO\", 1)\r\n");
  const auto questions = runs.harness.ui.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0]->flags, static_cast<uint32_t>(FMSG_WARNING));
  EXPECT_EQ(questions[0]->buttons, 1);
  // The title, the line prefix followed by the line number, the error text, and the single
  // button's text.
  EXPECT_EQ(questions[0]->texts, (std::vector<std::string>{runs.harness.Msg(13), runs.harness.Msg(189) + "3",
                                                           runs.harness.Msg(211), runs.harness.Msg(11)}));
  EXPECT_EQ(runs.Editor(), "ONE\r\ntwo") << "changes before the error stay, none after it is made";
}

TEST(RunScriptTest, AFileThatCannotBeReadIsError7OnLine1) {
  ScriptRuns runs;
  runs.SetEditor("text");
  // A missing file, the harness folder itself and an empty name all fail the same way, each
  // checked on a cleared UI.
  for (const std::string& name : {runs.harness.dir.File("missing.cvs"), runs.harness.dir.path(), std::string()}) {
    runs.harness.ui.Clear();
    corvane::RunScript(name.c_str());
    EXPECT_EQ(runs.Error(), "line 1: 202") << name;
  }
  runs.harness.ui.Clear();
  // A null name is handled like an unreadable file.
  corvane::RunScript(nullptr);
  EXPECT_EQ(runs.Error(), "line 1: 202");
  EXPECT_EQ(runs.Editor(), "text");
}

TEST(RunScriptTest, AnEmptyFileAndANulInsideEndTheScript) {
  ScriptRuns runs;
  runs.SetEditor("a\r\nb");
  runs.RunFile("");
  EXPECT_TRUE(runs.harness.ui.calls.empty());
  // The 23 bytes are "delline(0)\r\n" (12 bytes), a NUL, then a second "delline(0)". Only the
  // first call runs, so "a\r\nb" becomes "b".
  runs.RunFile(std::string("delline(0)\r\n\0delline(0)", 23));
  EXPECT_EQ(runs.Editor(), "b");
  EXPECT_TRUE(runs.harness.ui.calls.empty());
}

// Presses the break key, as the host does from its own thread, until `done`.
void PressBreakUntil(PluginHarness& harness, const std::atomic<bool>& done) {
  // Every FE_BREAK must return FALSE. The 5 ms sleep keeps presses coming often until the run has
  // ended.
  while (!done.load()) {
    EXPECT_EQ(harness.host.plugin().ProcessEvent(INVALID_HANDLE_VALUE, FE_BREAK, nullptr), FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(RunScriptTest, TheBreakKeyStopsAnEndlessScriptAndSaysWhere) {
  ScriptRuns runs;
  runs.SetEditor("x");
  std::atomic<bool> done{false};
  // The breaker starts before the run so that a press reaches the script while it loops.
  std::thread breaker(PressBreakUntil, std::ref(runs.harness), std::cref(done));
  runs.RunFile(Lines({"n = 0", "while 1", "  n = n + 1", "  setline(string(n), 0)", "wend"}));
  done = true;
  breaker.join();

  const auto questions = runs.harness.ui.Questions();
  ASSERT_EQ(questions.size(), 1u) << "one box, and no error box";
  EXPECT_EQ(questions[0]->flags, 0u);
  ASSERT_EQ(questions[0]->texts.size(), 3u);
  EXPECT_EQ(questions[0]->texts[0], runs.harness.Msg(192));
  const std::string prefix = runs.harness.Msg(264);
  EXPECT_EQ(questions[0]->texts[1].substr(0, prefix.size()), prefix);
  const int line = std::stoi(questions[0]->texts[1].substr(prefix.size()));
  // The stop may land on any statement of the loop, so only the range 2 to 5 is checked.
  EXPECT_TRUE(line >= 2 && line <= 5) << line;
  EXPECT_EQ(questions[0]->texts[2], runs.harness.Msg(11));
  // The editor holds the last n written, which is above 0 once one setline has run.
  EXPECT_GT(std::stoi(runs.Editor()), 0) << "what the script did before the stop stays";
}

TEST(RunScriptTest, ABreakBeforeTheRunDoesNotStopIt) {
  ScriptRuns runs;
  // A break pressed while no script runs is not kept for the next run, so the loop reaches 1000
  // and no box appears.
  EXPECT_EQ(runs.harness.host.plugin().ProcessEvent(INVALID_HANDLE_VALUE, FE_BREAK, nullptr), FALSE);
  runs.Run(Lines({"i = 0", "while i < 1000", "i = i + 1", "wend"}));
  EXPECT_EQ(runs.Value("i"), "1000");
  EXPECT_TRUE(runs.harness.ui.calls.empty());
}

TEST(RunScriptTest, AStepLimitEndsARunQuietly) {
  ScriptRuns runs;
  corvane::ScriptLimits limits;
  limits.max_steps = 500;
  // A max_steps of 500 ends the endless loop with kScriptStepLimit and shows no box at all.
  runs.Run("while 1 wend", limits);
  EXPECT_EQ(runs.context->stop, corvane::kScriptStepLimit);
  EXPECT_TRUE(runs.harness.ui.calls.empty());
}

}  // namespace
}  // namespace corvane_test
