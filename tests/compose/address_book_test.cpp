/*
 * Tests the address book through a plugin harness that records host UI calls and replays queued
 * answers for menus, dialogs and questions. Each test writes the book file beside the module,
 * queues answers, then calls AddressBook with null to manage the book or with a recipients buffer
 * to pick from it. It then checks the menus shown and the file written back. SetUp resets the
 * field, delimiter and sort settings that some tests change, since they are globals shared by
 * every test.
 */
#include "plugin/compose/address_book.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::WriteFile;

// Break keys of the menu, by index.
enum { kSpace = 0, kF4 = 1, kF7 = 2, kF8 = 3 };
// Items of the entry dialog.
enum { kName = 2, kEMail = 4, kComment = 6, kOk = 7, kCancel = 8 };

class AddressBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyText(AdrBookFld, "NEC");
    CopyText(AdrBookDelim, "|");
    CopyText(AdrBookSort, "N");
  }
  void Book(const std::string& content) { WriteFile(harness_.BesideModule("adr"), content); }
  std::string Book() { return ReadFile(harness_.BesideModule("adr")); }
  // Answers the entry dialog with these fields.
  void Entry(const std::string& name, const std::string& address, const std::string& comment) {
    // Captures by value because the lambda runs later, when AddressBook opens the dialog;
    // returning kOk presses OK.
    harness_.ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, kName, name);
      host::SetItemText(items, kEMail, address);
      host::SetItemText(items, kComment, comment);
      return kOk;
    });
  }
  std::vector<const host::UiCall*> Menus() { return harness_.ui.Calls(host::UiCall::kMenu); }
  // The menu's texts up to the vertical line.
  std::vector<std::string> Shown(const host::UiCall* menu) {
    std::vector<std::string> shown;
    for (const std::string& text : menu->texts) {
      // Drops the separator and what follows, then the padding, leaving "Name <address>".
      std::string left = text.substr(0, text.find(" \xB3 "));
      shown.push_back(left.substr(0, left.find_last_not_of(' ') + 1));
    }
    return shown;
  }

  PluginHarness harness_;
};

TEST_F(AddressBookTest, MenuShowsEachEntryAsNameAddressAndComment) {
  Book("Ann Smith|ann@example.org|colleague\n");
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);

  auto menus = Menus();
  ASSERT_EQ(menus.size(), 1u);
  std::string left = "Ann Smith <ann@example.org>";
  // The name column is padded to 39 characters and the comment to 25: "colleague" is 9 plus 16
  // spaces.
  std::string expected = left + std::string(39 - left.size(), ' ') + " \xB3 colleague" + std::string(16, ' ');
  EXPECT_EQ(menus[0]->texts, std::vector<std::string>{expected});
  EXPECT_EQ(menus[0]->title, harness_.Msg(126));
  EXPECT_EQ(menus[0]->bottom, harness_.Msg(171));
  EXPECT_EQ(menus[0]->help, "AdrBook");
  EXPECT_EQ(menus[0]->flags, static_cast<uint32_t>(FMENU_AUTOHIGHLIGHT));
  // In the order of the break-key enum, so the break index kF8 means the fourth key.
  EXPECT_EQ(menus[0]->break_keys, (std::vector<int>{0x20, 0x73, 0x76, 0x77}));

  // Long fields are cut to their columns, and a deleted entry is marked.
  Book(std::string(50, 'n') + "|a@b|" + std::string(40, 'c') + "\n");
  harness_.ui.Clear();
  // F8 on item 0 asks whether to delete; message answer 0 confirms, and the second menu shows the
  // entry marked.
  harness_.ui.AnswerMenu(0, kF8);
  harness_.ui.AnswerMessage(0);
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);
  menus = Menus();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0]->texts[0], std::string(39, 'n') + " \xB3 " + std::string(25, 'c'));
  EXPECT_EQ(menus[1]->texts[0].substr(0, 8), "(-) nnnn");
  // The mark does not widen the line: it stays 39 + 3 + 25 characters.
  EXPECT_EQ(menus[1]->texts[0].size(), 67u);
}

TEST_F(AddressBookTest, FieldLettersGiveTheOrderOfReadingAndWriting) {
  // With "ENC" the first field is the address, the second the name and the third the comment.
  CopyText(AdrBookFld, "ENC");
  // The line is trimmed at both ends, its fields are not.
  Book("ann@example.org|Ann|colleague|fourth field\n  bob@example.org| Bob \t\n");
  harness_.ui.AnswerMenu(1, kF4);  // " Bob" sorts before "Ann"
  Entry("Ann", "ann@example.org", "friend");
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);

  auto dialogs = harness_.ui.Calls(host::UiCall::kDialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->texts[0], harness_.Msg(128));
  EXPECT_EQ(dialogs[0]->texts[kName], "Ann");
  EXPECT_EQ(dialogs[0]->texts[kEMail], "ann@example.org");
  EXPECT_EQ(dialogs[0]->texts[kComment], "colleague");
  EXPECT_EQ(dialogs[0]->width, 70);
  EXPECT_EQ(dialogs[0]->height, 12);
  EXPECT_EQ(dialogs[0]->help, "AdrBook");
  // Written back in ENC order: the fourth field is gone, Bob keeps his leading space, and his
  // missing comment becomes an empty last field.
  EXPECT_EQ(Book(), "ann@example.org|Ann|friend\nbob@example.org| Bob|\n");
}

TEST_F(AddressBookTest, CommentsStayInPlaceAroundEditsAndDeletions) {
  Book("; friends\r\n"
       "Ann|ann@x|\r\n"
       "   ; indented comment   \r\n"
       "Bob|bob@x|old\r\n"
       "\n"
       ";last\n");
  // Sorted by name the blank entry comes first: "", Ann, Bob.
  harness_.ui.AnswerMenu(1, kF8);  // delete Ann, the first entry of the file
  harness_.ui.AnswerMessage(0);
  harness_.ui.AnswerMenu(2, -1);  // Enter edits Bob when managing
  Entry("Bob", "bob@x", "new");
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);

  // CRLF becomes LF, and comment lines lose trailing blanks but keep their indent. Ann's line is
  // gone, and the blank line returns in place as the empty entry "||".
  EXPECT_EQ(Book(), "; friends\n   ; indented comment\nBob|bob@x|new\n||\n;last\n");
  auto questions = harness_.ui.Questions();
  ASSERT_EQ(questions.size(), 1u);
  // Only the deletion asked a question; the edit did not.
  EXPECT_EQ(questions[0]->texts[1], harness_.Msg(133));
}

TEST_F(AddressBookTest, AddedEntriesAreAppendedUnlessDeletedAgain) {
  Book("Bob|bob@x|\n");
  // Each F7 adds an entry at the end; the third add is cancelled in its dialog and adds nothing.
  harness_.ui.AnswerMenu(0, kF7);
  Entry("Cy", "cy@x", "");
  harness_.ui.AnswerMenu(0, kF7);
  Entry("Al", "al@x", "");
  harness_.ui.AnswerMenu(0, kF7);
  harness_.ui.AnswerDialog(kCancel);
  harness_.ui.AnswerMenu(1, kF8);  // delete Cy
  harness_.ui.AnswerMessage(0);
  harness_.ui.AnswerMenu(2, kF8);  // delete Al, then restore it
  harness_.ui.AnswerMessage(0);
  // A second F8 on a deleted entry restores it and asks a different question, the third one
  // checked below.
  harness_.ui.AnswerMenu(2, kF8);
  harness_.ui.AnswerMessage(0);
  harness_.ui.AnswerMenu(0, kF8);  // Bob: the question is refused
  harness_.ui.AnswerMessage(1);
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);

  // Cy, added and then deleted, never reaches the file; Bob stays because his question was
  // refused.
  EXPECT_EQ(Book(), "Bob|bob@x|\nAl|al@x|\n");
  auto questions = harness_.ui.Questions();
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(questions[2]->texts[1], harness_.Msg(249));
  auto menus = Menus();
  ASSERT_EQ(menus.size(), 8u);
  // New entries go to the end, and the cursor stays where it was.
  EXPECT_EQ(Shown(menus[2]), (std::vector<std::string>{"Bob <bob@x>", "Cy <cy@x>", "Al <al@x>"}));
  EXPECT_EQ(menus[2]->menu_items[0].Selected, 1);
  EXPECT_EQ(Shown(menus[5]), (std::vector<std::string>{"Bob <bob@x>", "(-) Cy <cy@x>", "(-) Al <al@x>"}));
  EXPECT_EQ(menus[5]->menu_items[2].Selected, 1);
}

TEST_F(AddressBookTest, EmptyBookAsksForAFirstEntry) {
  // With no book file the entry dialog comes before any menu; cancelling still creates an empty
  // file.
  harness_.ui.AnswerDialog(kCancel);
  AddressBook(nullptr);
  EXPECT_TRUE(Menus().empty());
  EXPECT_EQ(harness_.ui.calls.at(0).texts[0], harness_.Msg(129));
  EXPECT_TRUE(corvane_test::FileExists(harness_.BesideModule("adr")));
  EXPECT_EQ(Book(), "");

  harness_.ui.Clear();
  Entry("Ann", "ann|x", "");  // the delimiter cannot be part of a field
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);
  EXPECT_EQ(Menus().size(), 1u);
  // The delimiter inside the address is written as a space.
  EXPECT_EQ(Book(), "Ann|ann x|\n");
}

TEST_F(AddressBookTest, PickingGivesCheckedEntriesOrTheCurrentOne) {
  struct Case {
    const char* name;
    std::vector<host::MenuAnswer> answers;
    const char* recipients;
  } cases[] = {
      {"two checked", {{0, kSpace}, {2, kSpace}, {1, -1}}, "Ann <a@x>;Cy <c@x>"},
      {"checked and unchecked", {{0, kSpace}, {0, kSpace}, {2, -1}}, "Cy <c@x>"},
      {"none checked", {{1, -1}}, "Bob <b@x>"},
      {"Esc", {{0, kSpace}, {-1, -1}}, ""},
  };
  // The book is sorted by name, so items 0, 1 and 2 are Ann, Bob and Cy; Space twice on one item
  // unchecks it again.
  for (const Case& c : cases) {
    Book("Cy|c@x|\nBob|b@x|\nAnn|a@x|\n");
    harness_.ui.Clear();
    for (const host::MenuAnswer& answer : c.answers) harness_.ui.AnswerMenu(answer.item, answer.break_index);
    // The buffer starts non-empty to show that the pick replaces it and that Esc leaves it empty.
    char recipients[kRecipientsSize] = "earlier text";
    AddressBook(recipients);
    EXPECT_STREQ(recipients, c.recipients) << c.name;
    auto menus = Menus();
    // Picking has its own bottom line and leaves the book file untouched.
    EXPECT_EQ(menus[0]->bottom, harness_.Msg(127)) << c.name;
    EXPECT_EQ(Book(), "Cy|c@x|\nBob|b@x|\nAnn|a@x|\n") << c.name;
  }
  // Space checks the entry and moves the cursor on, but not past the last one.
  auto menus = Menus();
  Book("Cy|c@x|\nBob|b@x|\nAnn|a@x|\n");
  harness_.ui.Clear();
  // Space on 1, then twice on 2: the cursor moves from 1 to 2, stays on 2 after the later presses,
  // and the second Space on 2 unchecks it.
  for (int item : {1, 2, 2}) harness_.ui.AnswerMenu(item, kSpace);
  harness_.ui.AnswerMenu(-1);
  char recipients[kRecipientsSize];
  AddressBook(recipients);
  menus = Menus();
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[1]->menu_items[2].Selected, 1);
  EXPECT_EQ(menus[1]->menu_items[1].Checked, 1);
  EXPECT_EQ(menus[2]->menu_items[2].Selected, 1);
  EXPECT_EQ(menus[3]->menu_items[2].Selected, 1);
  EXPECT_EQ(menus[3]->menu_items[2].Checked, 0);
}

TEST_F(AddressBookTest, PickedEntriesStopShortOf510Characters) {
  std::string book;
  // Each name is 60 letters, so "name <x@x>" is 66 characters.
  for (char c = 'a'; c <= 'h'; ++c) book += std::string(60, c) + "|" + std::string(1, c) + "@x|\n";
  Book(book);
  for (int i = 0; i < 8; ++i) harness_.ui.AnswerMenu(i, kSpace);
  harness_.ui.AnswerMenu(0, -1);
  char recipients[kRecipientsSize];
  AddressBook(recipients);
  // Each entry takes 66 characters and a separator: the eighth would reach 535.
  EXPECT_EQ(std::string(recipients).size(), 7u * 66 + 6);
  // 7 x 66 + 6 = 468 characters; entries keep the menu's order and are joined by ";".
  EXPECT_EQ(std::string(recipients).substr(0, 67), std::string(60, 'a') + " <a@x>;");
}

TEST_F(AddressBookTest, SortLetterOrdersTheMenuIgnoringCase) {
  struct Case {
    const char* letter;
    std::vector<std::string> shown;
  } cases[] = {
      {"E", {"y <A@a>", "x <b@B>", "Z <c@c>"}},
      {"e", {"y <A@a>", "x <b@B>", "Z <c@c>"}},
      {"N", {"x <b@B>", "y <A@a>", "Z <c@c>"}},
      {"C", {"Z <c@c>", "y <A@a>", "x <b@B>"}},
      {"X", {"x <b@B>", "Z <c@c>", "y <A@a>"}},
  };
  // Case is ignored in the chosen field: by address A@a, b@B, c@c; by comment 1, 2, 3; an "X" that
  // names no field keeps the file's order.
  for (const Case& c : cases) {
    CopyText(AdrBookSort, c.letter);
    Book("x|b@B|3\nZ|c@c|1\ny|A@a|2\n");
    harness_.ui.Clear();
    harness_.ui.AnswerMenu(-1);
    AddressBook(nullptr);
    EXPECT_EQ(Shown(Menus().at(0)), c.shown) << c.letter;
  }
}

TEST_F(AddressBookTest, BookThatCannotBeWrittenIsReported) {
  // Without the module folder the book cannot be created, so saving the new entry reports message
  // 263.
  std::filesystem::remove_all(harness_.module_folder());
  Entry("Ann", "ann@x", "");
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);
  EXPECT_EQ(harness_.ui.Errors(), std::vector<std::string>{harness_.Msg(263)});

  // A book that exists but cannot be read is not replaced by what little was read.
  std::filesystem::create_directories(harness_.BesideModule("adr"));
  harness_.ui.Clear();
  AddressBook(nullptr);
  EXPECT_EQ(harness_.ui.Errors(), std::vector<std::string>{harness_.Msg(263)});
  EXPECT_TRUE(std::filesystem::is_directory(harness_.BesideModule("adr")));
  // A book that cannot be read stops AddressBook before any menu.
  EXPECT_EQ(harness_.ui.Calls(host::UiCall::kMenu).size(), 0u);
}

TEST_F(AddressBookTest, BookIsReplacedAsAWholeAndOnlyWhenItChanges) {
  Book("Ann|ann@x|\n");
  struct stat before;
  ASSERT_EQ(::stat(harness_.BesideModule("adr").c_str(), &before), 0);
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);
  struct stat after;
  ASSERT_EQ(::stat(harness_.BesideModule("adr").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged book is left alone";

  ::chmod(harness_.BesideModule("adr").c_str(), 0640);
  harness_.ui.AnswerMenu(0, kF7);
  Entry("Bob", "bob@x", "");
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);
  ASSERT_EQ(::stat(harness_.BesideModule("adr").c_str(), &after), 0);
  // A new inode shows the book was replaced by a new file, not rewritten in place.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u) << "the new file keeps the old one's permissions";
  EXPECT_EQ(Book(), "Ann|ann@x|\nBob|bob@x|\n");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(harness_.module_folder())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1) << "no temporary file left beside the book";
}

TEST_F(AddressBookTest, OverlongLineIsCutNotSplit) {
  std::string line = "Ann|ann@x|" + std::string(1500, 'c');
  Book(line + "\n;" + std::string(1200, 'k') + "\nBob|bob@x|\n");
  harness_.ui.AnswerMenu(0, kF7);
  Entry("Cy", "cy@x", "");
  harness_.ui.AnswerMenu(-1);
  AddressBook(nullptr);
  // Lines are cut, not split: the entry line ends after 10 + 79 characters and the comment line
  // after ";" and 997 "k"s, with no remainder on a new line.
  EXPECT_EQ(Book(), "Ann|ann@x|" + std::string(79, 'c') + "\n;" + std::string(997, 'k') +
                        "\nBob|bob@x|\nCy|cy@x|\n");
}

}  // namespace
}  // namespace corvane
