// LIST, LSUB and STATUS answers with mailbox names as atoms, quoted strings and
// literals, and STATUS answers whose name a server left unquoted.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/net/imap_mailbox_names.h"

namespace corvane {
namespace {

// The answers of a response, each as its text.
std::vector<std::string> Answers(const std::string& response) {
  std::vector<std::string> answers;
  ResponseAnswer answer;
  for (int64_t at = 0; AnswerAt(response.data(), response.size(), at, &answer); at = answer.next) {
    answers.push_back(response.substr(answer.start, answer.end - answer.start));
  }
  return answers;
}

TEST(MailboxNamesTest, AnswersRunOverTheirLiterals) {
  const std::string response =
      "* LIST () \"/\" {20}\r\nx\r\n* LIST () \"/\" evil\r\n"
      "* LIST () \"/\" INBOX\n"
      "* LIST () \"/\" {30}\r\ncut";
  EXPECT_EQ(Answers(response), (std::vector<std::string>{"* LIST () \"/\" {20}\r\nx\r\n* LIST () \"/\" evil",
                                                         "* LIST () \"/\" INBOX",
                                                         "* LIST () \"/\" {30}\r\ncut"}));
}

TEST(MailboxNamesTest, ListAnswers) {
  struct Case {
    std::string answer;
    bool read;
    std::string flags;
    char delimiter;
    std::string name;
  } cases[] = {
      {"* LIST (\\HasNoChildren) \"/\" INBOX", true, "\\HasNoChildren", '/', "INBOX"},
      {"* list () \".\" \"My Mail\"", true, "", '.', "My Mail"},
      {"* LSUB (\\Marked) \"/\" \"a \\\"quoted\\\" \\\\ name\"", true, "\\Marked", '/', "a \"quoted\" \\ name"},
      {"* LIST () NIL Top", true, "", '\0', "Top"},
      {"* LIST () \"\\\\\" Lists\\Corvane", true, "", '\\', "Lists\\Corvane"},
      {"* LIST () \"/\" {11}\r\nhis \"q\" box", true, "", '/', "his \"q\" box"},
      {"* LIST () \"/\" {11}\nhis \"q\" box", true, "", '/', "his \"q\" box"},
      {"* LIST () \"/\" {3}\r\n{3}", true, "", '/', "{3}"},
      {"* LIST () \"/\" {12}\r\nshort", false, "", 0, ""},
      {"* LIST () \"/\" {-5}\r\nname", false, "", 0, ""},
      {"* LIST () \"/\" \"unclosed", false, "", 0, ""},
      {"* LIST () \"/\"", false, "", 0, ""},
      {"* LIST", false, "", 0, ""},
      {"* LISTING () \"/\" x", false, "", 0, ""},
      {"* STATUS x (MESSAGES 1)", false, "", 0, ""},
      {"* LIST () \"/\" \"" + std::string(2000, 'n') + "\"", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    ListedMailbox listed{};
    ASSERT_EQ(ReadListAnswer(c.answer.data(), c.answer.size(), &listed), c.read) << c.answer;
    if (!c.read) continue;
    EXPECT_EQ(std::string(listed.flags), c.flags) << c.answer;
    EXPECT_EQ(listed.delimiter, c.delimiter) << c.answer;
    EXPECT_EQ(std::string(listed.name), c.name) << c.answer;
  }
}

TEST(MailboxNamesTest, StatusCountsComeFromTheListThatEndsTheAnswer) {
  struct Case {
    std::string answer;
    bool read;
    long messages, recent, unseen;
  } cases[] = {
      {"* STATUS \"INBOX\" (MESSAGES 12 RECENT 1 UNSEEN 3)", true, 12, 1, 3},
      {"* STATUS Folder With Spaces (MESSAGES 1 RECENT 0 UNSEEN 2)", true, 1, 0, 2},
      {"* STATUS \"a (b) c\" (UNSEEN 4 MESSAGES 9)", true, 9, -1, 4},
      {"* STATUS {7}\r\nx\"(1 2)y (messages 5 uidnext 8 recent 2)  ", true, 5, 2, -1},
      {"* status INBOX (MESSAGES x RECENT 3)", true, -1, 3, -1},
      {"* STATUS INBOX", false, 0, 0, 0},
      {"* STATUS INBOX (MESSAGES 1", false, 0, 0, 0},
      {"* LIST () \"/\" (x)", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    MailboxCounts counts{};
    ASSERT_EQ(ReadStatusAnswer(c.answer.data(), c.answer.size(), &counts), c.read) << c.answer;
    if (!c.read) continue;
    EXPECT_EQ(counts.messages, c.messages) << c.answer;
    EXPECT_EQ(counts.recent, c.recent) << c.answer;
    EXPECT_EQ(counts.unseen, c.unseen) << c.answer;
  }
}

}  // namespace
}  // namespace corvane
