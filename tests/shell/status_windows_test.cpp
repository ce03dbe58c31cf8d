// The status windows through the headless host: their texts, the transfer speed, the
// bar cells, the question's answers, and the screen restored on every path.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "plugin/compose/ask_yes_no.h"
#include "plugin/shell/bar.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/progress.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;

// Expected bar line: five blanks on each side around the done cells and the to-do cells, each
// shown with its own byte.
std::string Cells(int done, int to_do) {
  return std::string(5, ' ') + std::string(static_cast<size_t>(done), '\xDB') +
         std::string(static_cast<size_t>(to_do), '\xB1') + std::string(5, ' ');
}

// Up to 10000 ms the speed is done times 1000 over the milliseconds. After that it is done over
// whole elapsed seconds, so 12500 ms counts as 12 and gives 250000 / 12 = 20833. A zero elapsed
// time gives 0, and 4000000000 x 1000 / 1 is capped at 2147483647.
TEST(TransferSpeedTest, MillisecondsForTenSecondsThenWholeSeconds) {
  struct Case {
    int64_t done;
    uint32_t elapsed_ms;
    int speed;
  } cases[] = {
      {5000, 0, 0},                         // the same millisecond as the start
      {1000, 1, 1000000},                   //
      {250000, 10000, 25000},               // still by the millisecond
      {250000, 12500, 20833},               // 250000 / 12
      {50LL << 20, 200, 262144000},         // 50 MB: the product needs 64 bits
      {4000000000LL, 1, 2147483647},        // capped at the largest int
  };
  for (const Case& c : cases) EXPECT_EQ(TransferSpeed(c.done, c.elapsed_ms), c.speed) << c.done << " " << c.elapsed_ms;
}

TEST(ProgressTest, DrawsNothingUntilUpdatedThenTitleAndCountsCutToTheTotal) {
  PluginHarness harness;
  {
    // The constructor draws nothing, and each Update draws one status box, so two updates give two
    // boxes.
    Progress progress(1000, "7.MSG");
    EXPECT_TRUE(harness.ui.StatusBoxes().empty());
    progress.Update(400);
    progress.Update(1500);
    auto boxes = harness.ui.StatusBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    char title[100];
    // The first line of each box is message 81 formatted with the file name.
    FormatText(title, sizeof(title), harness.Msg(81).c_str(), "7.MSG");
    for (const host::UiCall* box : boxes) {
      ASSERT_EQ(box->texts.size(), 4u);
      EXPECT_EQ(box->texts[0], title);
      EXPECT_EQ(box->texts[1], "");
      EXPECT_EQ(box->texts[3], "");
    }
    // Read the numbers back with the language file's own pattern.
    int counts[2][3] = {};
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(std::sscanf(boxes[i]->texts[2].c_str(), harness.Msg(82).c_str(), &counts[i][0], &counts[i][1],
                            &counts[i][2]),
                3)
          << boxes[i]->texts[2];
    }
    EXPECT_EQ(counts[0][0], 400);
    EXPECT_EQ(counts[0][1], 1000);
    EXPECT_EQ(counts[1][0], 1000);  // cut to the total
    EXPECT_EQ(counts[1][1], 1000);
    EXPECT_GE(counts[1][2], 0);
  }
  // Leaving the scope restores the screen saved for the progress box.
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST(BarTest, CellsFillByIntegerShareAndTheTitleCounts) {
  PluginHarness harness;
  {
    // The constructor draws the 0/7 box, so two updates make three boxes in all.
    Bar bar(7, "Reading message headers", 30);
    bar.Update(1);
    bar.Update(7);
    auto boxes = harness.ui.StatusBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->texts[0], "Reading message headers : 0/7");
    EXPECT_EQ(boxes[0]->texts[2], Cells(0, 30));
    EXPECT_EQ(boxes[1]->texts[0], "Reading message headers : 1/7");
    // 30 x 1 / 7 is 4 by integer division, leaving 26 to-do cells.
    EXPECT_EQ(boxes[1]->texts[2], Cells(4, 26));  // 30 x 1 / 7
    EXPECT_EQ(boxes[2]->texts[0], "Reading message headers : 7/7");
    EXPECT_EQ(boxes[2]->texts[2], Cells(30, 0));
    EXPECT_EQ(boxes[2]->texts[1], "");
    EXPECT_EQ(boxes[2]->texts[3], "");
  }
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST(BarTest, TotalZeroAndOverlongWidthsStayInsideTheLine) {
  PluginHarness harness;
  {
    // A total of 0 still draws its title with 0/0, and a width of 500 is cut to 189 cells.
    Bar empty(0, "none", 30);
    Bar wide(10, "wide", 500);
    wide.Update(10);
    auto boxes = harness.ui.StatusBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->texts[0], "none : 0/0");
    // Three boxes come from the empty bar's constructor, the wide bar's constructor and its
    // update; the last is full.
    EXPECT_EQ(boxes[2]->texts[2], Cells(189, 0));
  }
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST(ShortMessageTest, ShowsTheMessageUntilItGoesAlsoUnderAnotherBox) {
  PluginHarness harness;
  {
    // Each ShortMessage adds a screen while it lives; when the inner one ends, only the outer
    // one's blank title and message 92 remain.
    ShortMessage outer(92);
    {
      ShortMessage inner(93);
      ASSERT_EQ(harness.ui.screen().size(), 2u);
    }
    ASSERT_EQ(harness.ui.screen().size(), 1u);
    EXPECT_EQ(harness.ui.screen()[0], (std::vector<std::string>{"", harness.Msg(92)}));
  }
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST(ShortMessageTest, ScreenIsRestoredWhenTheStepEndsByAnException) {
  PluginHarness harness;
  // Both objects are unwound by the exception; no screen is left shown and no saved screen is left
  // behind.
  try {
    ShortMessage message(94);
    Progress progress(10, "x");
    progress.Update(5);
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(harness.ui.screen().empty());
  EXPECT_EQ(harness.ui.saved_screens(), 0);
}

TEST(AskYesNoTest, GivesTheHostsAnswerWithYesAndNoButtons) {
  // When no answer is prepared the host's -1 comes back unchanged; otherwise 0 or 1 does.
  for (int answer : {0, 1, -1}) {
    PluginHarness harness;
    if (answer != -1) harness.ui.AnswerMessage(answer);
    EXPECT_EQ(AskYesNo(19), answer);
    auto questions = harness.ui.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]->buttons, 2);
    EXPECT_EQ(questions[0]->flags, 0u);
    // The question has an empty title, message 19 as its text, and messages 134 and 135 as the two
    // buttons.
    EXPECT_EQ(questions[0]->texts, (std::vector<std::string>{"", harness.Msg(19), harness.Msg(134), harness.Msg(135)}));
  }
}

// Two patterns match when they take the same conversions in the same order. "%%" and field widths
// are allowed, while "%n", "*" widths, length modifiers and a different count or type all fail.
TEST(FormatMsgTest, PatternWithOtherConversionsIsReplacedByTheCallersOwn) {
  EXPECT_TRUE(SameConversions("%d of %d bytes, %d bytes/s", "%d %d %d"));
  EXPECT_TRUE(SameConversions("100%% of %5s", "%s"));
  EXPECT_FALSE(SameConversions("%s of %d", "%d %d"));
  EXPECT_FALSE(SameConversions("%d of %d", "%d %d %d"));
  EXPECT_FALSE(SameConversions("%n%d", "%d"));
  EXPECT_FALSE(SameConversions("%*d", "%d"));
  EXPECT_FALSE(SameConversions("%ld", "%d"));
}

}  // namespace
}  // namespace corvane
