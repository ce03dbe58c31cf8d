// LIST, LSUB and STATUS answers with mailbox names as atoms, quoted strings and
// literals, and STATUS answers whose name a server left unquoted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/net/imap_mailbox_names.h"

namespace corvane {
namespace {

// The first response of the text (a line end added), or an empty one when it has none.
ImapResponse Parsed(const std::string& answer) {
  // A line end is appended so that the parser sees the last line as complete rather than cut off.
  const std::string bytes = answer + "\r\n";
  std::vector<ImapResponse> responses;
  ParseResponses(bytes.data(), static_cast<int64_t>(bytes.size()), ImapLimits{}, &responses);
  // An answer that parses to nothing gives a default ImapResponse for the reader to handle.
  return responses.empty() ? ImapResponse{} : responses[0];
}

// Each case gives the answer text and whether ReadListAnswer accepts it. For accepted answers it
// also gives the flags, the delimiter and the unescaped name. A NIL delimiter reads as '\0', and a
// literal name is read whether its line ends in CRLF or a bare LF.
TEST(MailboxNamesTest, ListAnswers) {
  struct Case {
    std::string answer;
    bool read;
    std::vector<std::string> flags;
    char delimiter;
    std::string name;
  } cases[] = {
      {"* LIST (\\HasNoChildren) \"/\" INBOX", true, {"\\HasNoChildren"}, '/', "INBOX"},
      {"* list () \".\" \"My Mail\"", true, {}, '.', "My Mail"},
      {"* LSUB (\\Marked \\Noselect) \"/\" \"a \\\"quoted\\\" \\\\ name\"", true, {"\\Marked", "\\Noselect"}, '/',
       "a \"quoted\" \\ name"},
      {"* LIST () NIL Top", true, {}, '\0', "Top"},
      {"* LIST () \"\\\\\" Lists\\Corvane", true, {}, '\\', "Lists\\Corvane"},
      {"* LIST () \"/\" {11}\r\nhis \"q\" box", true, {}, '/', "his \"q\" box"},
      {"* LIST () \"/\" {11}\nhis \"q\" box", true, {}, '/', "his \"q\" box"},
      {"* LIST () \"/\" {3}\r\n{3}", true, {}, '/', "{3}"},
      {"* LIST () \"/\" 2024", true, {}, '/', "2024"},
      // Extended data an extended LIST may add after the name.
      {"* LIST () \"/\" Top (\"CHILDINFO\" (\"SUBSCRIBED\"))", true, {}, '/', "Top"},
      {"* LIST () \"/\" Top (x) (y)", false, {}, 0, ""},
      {"* LIST () \"/\" Top more", false, {}, 0, ""},
      {"* LIST () \"/\" \"" + std::string(2000, 'n') + "\"", true, {}, '/', std::string(2000, 'n')},
      {"* LIST () \"/\" {12}\r\nshort", false, {}, 0, ""},
      {"* LIST () \"/\" {-5}\r\nname", false, {}, 0, ""},
      {"* LIST () \"/\" \"unclosed", false, {}, 0, ""},
      {"* LIST () \"/\"", false, {}, 0, ""},
      {"* LIST () \"//\" x", false, {}, 0, ""},
      {"* LIST", false, {}, 0, ""},
      {"* LISTING () \"/\" x", false, {}, 0, ""},
      {"* STATUS x (MESSAGES 1)", false, {}, 0, ""},
  };
  // The refused cases are these: a second extension list or a stray word after the name, a literal
  // shorter than its size or with a negative size, an unclosed quote, a missing name, a
  // two-character delimiter, and answers whose keyword is not exactly LIST or LSUB.
  for (const Case& c : cases) {
    ListedMailbox listed;
    ASSERT_EQ(ReadListAnswer(Parsed(c.answer), &listed), c.read) << c.answer;
    // The fields of a refused answer hold nothing to compare.
    if (!c.read) continue;
    EXPECT_EQ(listed.flags, c.flags) << c.answer;
    EXPECT_EQ(listed.delimiter, c.delimiter) << c.answer;
    EXPECT_EQ(listed.name, c.name) << c.answer;
  }
}

// The counts come from the parenthesised list at the end of the answer, so a name with spaces,
// parentheses or quotes before it does not disturb them. Item names match in any case. A count
// that is not listed, or whose value is not a number, stays -1. For example, "MESSAGES x" leaves
// messages at -1.
TEST(MailboxNamesTest, StatusCountsComeFromTheListThatEndsTheAnswer) {
  struct Case {
    std::string answer;
    bool read;
    long messages, recent, unseen;
    std::string name;  // when it came as one value
  } cases[] = {
      {"* STATUS \"INBOX\" (MESSAGES 12 RECENT 1 UNSEEN 3)", true, 12, 1, 3, "INBOX"},
      {"* STATUS Folder With Spaces (MESSAGES 1 RECENT 0 UNSEEN 2)", true, 1, 0, 2, ""},
      {"* STATUS \"a (b) c\" (UNSEEN 4 MESSAGES 9)", true, 9, -1, 4, "a (b) c"},
      {"* STATUS {8}\r\nx\"(1 2)y (messages 5 uidnext 8 recent 2)  ", true, 5, 2, -1, "x\"(1 2)y"},
      {"* status INBOX (MESSAGES x RECENT 3)", true, -1, 3, -1, "INBOX"},
      {"* STATUS INBOX", false, 0, 0, 0, ""},
      {"* STATUS INBOX (MESSAGES 1", false, 0, 0, 0, ""},
      {"* LIST () \"/\" (x)", false, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    MailboxCounts counts;
    std::string name;
    // A name of several unquoted words leaves name empty while the counts are still read. A
    // missing or unclosed list, or a LIST answer, is refused.
    ASSERT_EQ(ReadStatusAnswer(Parsed(c.answer), &counts, &name), c.read) << c.answer;
    if (!c.read) continue;
    EXPECT_EQ(counts.messages, c.messages) << c.answer;
    EXPECT_EQ(counts.recent, c.recent) << c.answer;
    EXPECT_EQ(counts.unseen, c.unseen) << c.answer;
    EXPECT_EQ(name, c.name) << c.answer;
  }
}

}  // namespace
}  // namespace corvane
