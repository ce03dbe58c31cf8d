/*
 * Tests reading a filter file, through LoadFilterRules for the rule list and ReadFilterName for
 * its display name. The tests expect rules in file order, with key and value trimmed of spaces and
 * tabs, keys matched without regard to case, and the pattern lowercased unless match_case is set.
 * Lines that are too long, hold a NUL byte or have an unknown key are expected to be skipped
 * whole. A path that cannot be read as a regular file is expected to yield the name "?" and no
 * rules.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/filters/filter_file.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::TempDir;
using corvane_test::WriteFile;
using RuleList = std::vector<std::pair<int, std::string>>;

// Turns the rules into (action, pattern) pairs so a whole list compares in one EXPECT_EQ, and
// checks that the returned count agrees with the vector.
RuleList Rules(const std::string& path, bool match_case) {
  std::vector<FilterRule> rules;
  int count = LoadFilterRules(path.c_str(), match_case, &rules);
  EXPECT_EQ(count, static_cast<int>(rules.size()));
  RuleList list;
  for (const FilterRule& rule : rules) list.emplace_back(rule.Action, rule.Pattern);
  return list;
}

std::string Name(const std::string& path) {
  char name[kFilterNameSize];
  ReadFilterName(path.c_str(), name);
  return name;
}

// The first name line wins, the line without an equals sign and the "other" key give no rule, the
// value splits only at its first '=', and an empty value still makes a rule.
TEST(FilterFileTest, RulesInFileOrderNameFromTheFirstNameLine) {
  TempDir dir;
  std::string path = dir.File("f.cvf");
  WriteFile(path,
            "; a comment: select=*not a rule*\r\n"
            "  Name = Reports  \r\n"
            "name=Second name\r\n"
            "no equals sign here\r\n"
            "\tSELECT\t=\tSubject:*Report*\t\r\n"
            "other=ignored\r\n"
            "UnSelect=subject:*old*=x\n"
            "select=\n"
            "select=last line without line end");
  EXPECT_EQ(Name(path), "Reports");
  EXPECT_EQ(Rules(path, false), (RuleList{{kFilterSelect, "subject:*report*"},
                                          {kFilterUnselect, "subject:*old*=x"},
                                          {kFilterSelect, ""},
                                          {kFilterSelect, "last line without line end"}}));
  EXPECT_EQ(Rules(path, true)[0], std::make_pair(int{kFilterSelect}, std::string("Subject:*Report*")));
}

TEST(FilterFileTest, BadLinesAreSkippedWholeAndNeverReadPastTheBuffer) {
  TempDir dir;
  std::string longest(kFilterLineLength - 7, 'x');  // "select=" and these make 998
  std::string too_long(kFilterLineLength - 6, 'y');
  std::string path = dir.File("f.cvf");
  WriteFile(path, "select=" + longest + "\r\n" +
                      // Too long: skipped whole, its tail is no line of its own.
                      ";" + std::string(kFilterLineLength, 'c') + "select=tail\r\n" +
                      // One character too many.
                      "select=" + too_long + "\n" +
                      std::string(5000, 'z') + "\nselect=after a long line\n" +
                      std::string("select=nul\0byte\n", 16) + "select=ok\n");
  // The 5000-character line and the line holding a NUL byte are dropped, but the line after each
  // is still read.
  EXPECT_EQ(Rules(path, false),
            (RuleList{{kFilterSelect, longest}, {kFilterSelect, "after a long line"}, {kFilterSelect, "ok"}}));
}

TEST(FilterFileTest, NameIsCutToFitAndEmptyWhenThereIsNone) {
  TempDir dir;
  WriteFile(dir.File("long.cvf"), "name=" + std::string(200, 'n') + "\n");
  // 200 characters are cut to kFilterNameSize - 1, which leaves room for the terminating NUL.
  EXPECT_EQ(Name(dir.File("long.cvf")), std::string(kFilterNameSize - 1, 'n'));
  WriteFile(dir.File("none.cvf"), "select=*\n");
  EXPECT_EQ(Name(dir.File("none.cvf")), "");
  WriteFile(dir.File("empty.cvf"), "");
  EXPECT_EQ(Rules(dir.File("empty.cvf"), false), RuleList{});
}

TEST(FilterFileTest, WhatCannotBeOpenedIsNamedQuestionMarkAndHasNoRules) {
  TempDir dir;
  std::string fifo = dir.File("pipe.cvf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading must not wait for a writer
  ASSERT_EQ(::symlink(dir.File("gone").c_str(), dir.File("dangling.cvf").c_str()), 0);
  ::mkdir(dir.File("folder.cvf").c_str(), 0700);
  // Covers a missing file, a FIFO, a dangling symlink and a folder; each is expected to return 0
  // and the name "?".
  for (const char* name : {"missing.cvf", "pipe.cvf", "dangling.cvf", "folder.cvf"}) {
    char text[kFilterNameSize];
    EXPECT_EQ(ReadFilterName(dir.File(name).c_str(), text), 0) << name;
    EXPECT_STREQ(text, "?") << name;
    EXPECT_EQ(Rules(dir.File(name), false), RuleList{}) << name;
  }
}

}  // namespace
}  // namespace corvane
