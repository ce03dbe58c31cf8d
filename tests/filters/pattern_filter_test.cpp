/*
 * These tests drive the pattern filter through FilterFixture. Each run shows message items in the
 * panel, queues the answers for the filter dialog and, for filter files, the menu, calls Run, and
 * then compares the selected names and the Control commands the plugin issued. The order matters:
 * Show, WriteFilter and the Answer calls come before Run, because Run clears the control log and
 * then starts the filter, which uses the queued answers. Mailbox and Reports provide the shared
 * message sets.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filters/filter_fixture.h"

namespace corvane {
namespace {

using corvane_test::FilterFixture;
using corvane_test::MessageItem;
using Names = std::vector<std::string>;

// The command sequence expected from every run that changes the selection; runs that change
// nothing are expected to issue no commands at all.
const std::vector<int> kSelectionSet{FCTL_GETPANELINFO, FCTL_SETSELECTION, FCTL_REDRAWPANEL};

// Builds messages 1 to 6 and marks those named in `preselected`; names not in the list are
// ignored, and a name given twice still only selects.
std::vector<MessageItem> Mailbox(const Names& preselected = {}) {
  std::vector<MessageItem> messages{
      {"1", "From: Ann <ann@example.org>\r\nSubject: Special OFFER today\r\n\r\n"},
      {"2", "From: Bob\r\nSubject: an offer\r\n\r\n"},
      {"3", "From:C\r\nSubject: nothing here\r\n\r\n"},
      {"4", "Subject: a very\r\n long offer\r\nFrom: Dan\r\n\r\n"},
      {"5", "From: Eve\r\nSubject: offer"},  // the last line has no CR LF
      {"6", ""},                             // the header could not be read
  };
  for (MessageItem& m : messages) {
    // The `||` keeps a message selected once any name in the list has matched it.
    for (const std::string& name : preselected) m.selected = m.selected || m.name == name;
  }
  return messages;
}

// The first case picks 1, 2 and 4. Lowering turns "Special OFFER" into a match, 5's subject line
// is dropped because it lacks its CR LF, and 6 has no header. With match_case set, 1 fails on
// "OFFER". "from:?" picks only 3, whose "From:C" has exactly one character after the colon.
TEST(PatternFilterTest, TypedPatternSelectsByHeaderLines) {
  struct Case {
    const char* pattern;
    bool only_selected, invert, match_case;
    Names before, after;
  } cases[] = {
      {"subject:*offer*", false, false, false, {}, {"1", "2", "4"}},
      {"Subject:*offer*", false, false, true, {}, {"2", "4"}},
      {"from:?", false, false, false, {}, {"3"}},
      // A continued line is one line, with the blank that began the continuation.
      {"subject: a very long offer", false, false, false, {}, {"4"}},
      {"subject: a verylong offer", false, false, false, {}, {}},
      // No line matched: unselected; no header: left as it was.
      {"subject:*offer*", false, false, false, {"1", "3", "6"}, {"1", "2", "4", "6"}},
      // Only the selected ones are examined: 1 would match but stays unselected.
      {"subject:*offer*", true, false, false, {"2", "3", "6"}, {"2", "6"}},
      // Inverting reverses every examined message, one without a header included.
      {"subject:*offer*", false, true, false, {}, {"3", "5", "6"}},
      {"subject:*offer*", false, true, false, {"6"}, {"3", "5"}},
      {"subject:*offer*", true, true, false, {"2", "3"}, {"3"}},
      // ".." is never selected, not even by a pattern that matches every line.
      {"*", false, false, false, {}, {"1", "2", "3", "4", "5"}},
      {"nothing matches this", false, true, false, {}, {"1", "2", "3", "4", "5", "6"}},
  };
  // A fresh fixture for each case, so that panel items, the control log and queued answers do not
  // carry over from the previous case.
  for (const Case& c : cases) {
    FilterFixture f;
    f.Show(Mailbox(c.before));
    f.AnswerPattern(c.pattern, c.only_selected, c.invert, c.match_case);
    f.Run();
    EXPECT_EQ(f.Selected(), c.after) << c.pattern << " only " << c.only_selected << " invert " << c.invert
                                     << " case " << c.match_case;
    EXPECT_EQ(f.Commands(), kSelectionSet);
    EXPECT_EQ(f.harness.ui.unanswered(), 0);
  }
}

// An IMAP item has five columns (sender, date, subject, uid, header). Message 2 puts a matching
// text into its uid column, and that text must not count, so only 1 and 3 are selected.
TEST(PatternFilterTest, HeaderOfAnImapMessageIsItsFifthColumn) {
  FilterFixture f;
  f.Show({{"1", "Subject: offer\r\n\r\n", false, true, "77"},
          {"2", "Subject: other\r\n\r\n", false, true, "Subject: offer\r\n"},
          {"3", "Subject: offer\r\n\r\n"}});
  f.AnswerPattern("subject:*offer*");
  f.Run();
  EXPECT_EQ(f.Selected(), (Names{"1", "3"}));
}

// Senders encode subjects and names in whatever set they like; the filter matches
// what the user reads, both for a typed pattern and for a filter file's rules.
TEST(PatternFilterTest, EncodedFieldsMatchAsTheyRead) {
  const std::vector<MessageItem> messages{
      {"1", "From: =?koi8-r?b?8MXU0s/X?= <p@example.org>\r\nSubject: =?utf-8?q?Rechnung_f=C3=BCr_M=C3=A4rz?=\r\n\r\n"},
      {"2", "From: =?utf-8?b?0J/QtdGC0YDQvtCy?= <p@example.org>\r\nSubject: =?iso-8859-1?q?Rechnung?=\r\n\r\n"},
      {"3", "From: Ann <ann@example.org>\r\nSubject: =?utf-8?q?invoice?=\r\n\r\n"},
  };
  {
    FilterFixture f;
    f.Show(messages);
    // The lowered pattern matches message 1 only after its subject is decoded.
    f.AnswerPattern("subject: rechnung für*");
    f.Run();
    EXPECT_EQ(f.Selected(), (Names{"1"}));
  }
  {
    FilterFixture f;
    f.Show(messages);
    // The unselect rule is written as raw UTF-8 bytes, and after both rules only message 2 remains
    // selected.
    f.WriteFilter("rules.cvf", "select=from: Петров*\nunselect=subject:*f\xC3\xBCr*\n");
    f.AnswerFilterFile(0);
    f.Run();
    EXPECT_EQ(f.Selected(), (Names{"2"}));
  }
}

TEST(PatternFilterTest, DialogAndCancel) {
  // 9 is neither the OK button (8) nor the filter-file button (7) that the fixture answers with,
  // and -1 is Esc; neither should change the selection or issue commands.
  for (int exit : {9, -1}) {
    FilterFixture f;
    f.Show(Mailbox({"3"}));
    f.harness.ui.AnswerDialog(exit);
    f.Run();
    EXPECT_EQ(f.Selected(), Names{"3"});
    EXPECT_TRUE(f.Commands().empty());
    const host::UiCall& dialog = f.harness.ui.calls.at(0);
    EXPECT_EQ(dialog.kind, host::UiCall::kDialog);
    EXPECT_EQ(dialog.width, 70);
    EXPECT_EQ(dialog.height, 15);
    EXPECT_EQ(dialog.help, "PatternFilter");
    ASSERT_EQ(dialog.items.size(), 10u);
    // The expected message number for each item's text; -1 marks the edit field and the separator,
    // whose texts are not checked.
    const int messages[] = {213, 214, -1, -1, 216, 215, 217, 232, 11, 12};
    for (int i = 0; i < 10; ++i) {
      if (messages[i] >= 0) {
        EXPECT_EQ(dialog.texts[i], f.harness.Msg(messages[i])) << i;
      }
    }
    EXPECT_EQ(dialog.items[2].Type, DI_EDIT);
    EXPECT_EQ(dialog.items[2].Focus, 1);
    EXPECT_EQ(dialog.items[2].Flags, DIF_HISTORY);
    EXPECT_STREQ(dialog.items[2].Param.History, "CorvaneFltHist");
    EXPECT_EQ(dialog.items[3].Flags, DIF_SEPARATOR);
    EXPECT_EQ(dialog.items[8].DefaultButton, 1);
    EXPECT_EQ(f.harness.ui.calls.size(), 1u);
  }
}

// Messages 2 and 3 start selected, and 5 has no header.
std::vector<MessageItem> Reports() {
  return {
      {"1", "Subject: Monthly REPORT\r\n\r\n"},
      {"2", "Subject: old report\r\n\r\n", true},
      {"3", "Subject: news\r\n\r\n", true},
      {"4", "Subject: report\r\nX-Age: old\r\n\r\n"},
      {"5", ""},
  };
}

// For the first case, select picks 1, 2 and 4, then unselect drops 2 ("old report"). Message 4
// keeps its selection because its "old" sits on the X-Age line, not the subject. Message 3 loses
// its preselection because no select rule matched it.
TEST(PatternFilterTest, FilterFileRulesDecideInFileOrder) {
  struct Case {
    const char* file;
    bool match_case;
    Names after;
  } cases[] = {
      {"select=subject:*report*\nunselect=subject:*old*\n", false, {"1", "4"}},
      // The later rule wins, whatever line it matched.
      {"unselect=subject:*old*\nselect=subject:*report*\n", false, {"1", "2", "4"}},
      {"select=subject:*report*\nunselect=x-age:*old*\n", false, {"1", "2"}},
      {"select=Subject:*REPORT*\n", true, {"1"}},
      // Rules that match nothing unselect every message with a header.
      {"select=nothing\nunselect=nothing either\n", false, {}},
  };
  // A fresh fixture and filter file for each case.
  for (const Case& c : cases) {
    FilterFixture f;
    f.Show(Reports());
    f.WriteFilter("rules.cvf", c.file);
    f.AnswerFilterFile(0, false, false, c.match_case);
    f.Run();
    EXPECT_EQ(f.Selected(), c.after) << c.file;
    EXPECT_EQ(f.Commands(), kSelectionSet);
  }
}

TEST(PatternFilterTest, FilterFileWithoutRulesOrUnreadableChangesNothing) {
  FilterFixture f;
  // The name line, the commented line and a "select" with no '=' give this file no rule. The
  // dangling link b-gone.cvf cannot be read and appears in the menu as "?".
  f.WriteFilter("a-norules.cvf", "name=No rules\n; select=commented out\nselect\n");
  ASSERT_EQ(::symlink((f.filters_folder() + "/gone").c_str(), (f.filters_folder() + "/b-gone.cvf").c_str()), 0);
  // The fixture is reused: Show resets the items and ui.Clear drops the earlier calls, so at(0) is
  // the menu of this run.
  for (int file : {0, 1}) {
    f.Show(Reports());
    f.harness.ui.Clear();
    f.AnswerFilterFile(file);
    f.Run();
    EXPECT_EQ(f.Selected(), (Names{"2", "3"}));
    EXPECT_TRUE(f.Commands().empty());
    EXPECT_TRUE(f.harness.ui.Errors().empty());
    EXPECT_EQ(f.harness.ui.Calls(host::UiCall::kMenu).at(0)->texts, (Names{"No rules", "?"}));
  }
}

TEST(PatternFilterTest, NoFilterFilesSaysSoAndChangesNothing) {
  for (bool folder_exists : {false, true}) {
    FilterFixture f;
    // Entries the filter ignores: a hidden file, a file without the .cvf extension, and a
    // directory named like a filter file.
    if (folder_exists) {
      // Nothing here is a filter file.
      f.WriteFilter(".hidden.cvf", "select=*\n");
      f.WriteFilter("notes.txt", "select=*\n");
      std::filesystem::create_directories(f.filters_folder() + "/folder.cvf");
    } else {
      std::filesystem::remove_all(f.filters_folder());
    }
    f.Show(Reports());
    f.AnswerFilterFile(0);
    f.Run();
    // With no usable file the plugin shows message 233 instead of a menu.
    EXPECT_EQ(f.harness.ui.Errors(), Names{f.harness.Msg(233)});
    EXPECT_TRUE(f.harness.ui.Calls(host::UiCall::kMenu).empty());
    EXPECT_EQ(f.Selected(), (Names{"2", "3"}));
    EXPECT_TRUE(f.Commands().empty());
  }
}

TEST(PatternFilterTest, FilterFileMenuListsFilesByNameInNameOrder) {
  FilterFixture f;
  // The files are written out of order. The menu orders them by file name, matches the extension
  // in any case, trims the spaces around "name =", shows b.cvf by its file name and skips the
  // hidden .d.cvf.
  f.WriteFilter("c.cvf", "name=Third\nselect=subject:*news*\n");
  f.WriteFilter("a.CVF", "  name = First\nselect=subject:*old*\n");
  f.WriteFilter("b.cvf", "select=subject:*report*\n");  // names no filter: shown by its file name
  f.WriteFilter(".d.cvf", "name=Hidden\n");
  f.Show(Reports());
  // Choice 2 is c.cvf, whose rule selects 3 and unselects the preselected 2.
  f.AnswerFilterFile(2);
  f.Run();
  auto menus = f.harness.ui.Calls(host::UiCall::kMenu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0]->texts, (Names{"First", "b.cvf", "Third"}));
  EXPECT_EQ(menus[0]->title, f.harness.Msg(234));
  EXPECT_EQ(menus[0]->help, "Contents");
  EXPECT_EQ(menus[0]->flags, static_cast<uint32_t>(FMENU_AUTOHIGHLIGHT));
  EXPECT_EQ(menus[0]->menu_items[0].Selected, 1);
  EXPECT_EQ(menus[0]->menu_items[1].Selected, 0);
  EXPECT_EQ(f.Selected(), Names{"3"});

  // Esc in the menu chooses nothing.
  f.harness.ui.Clear();
  // Only the dialog is answered here, with the filter-file button; no menu choice is queued, and
  // the previous selection stays.
  f.harness.ui.AnswerDialog(7);
  f.Run();
  EXPECT_EQ(f.Selected(), Names{"3"});
  EXPECT_TRUE(f.Commands().empty());
}

}  // namespace
}  // namespace corvane
