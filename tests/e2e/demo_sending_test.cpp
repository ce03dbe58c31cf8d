// Sending files of the file panel through the terminal host, as a newcomer does after
// `make demo`: F5 of a file into the mail panel's root (the plugin asks which mailbox
// sends) and into a mailbox (it sends), the send options filled in, and each message
// arriving at the demo's SMTP sink as the account and the dialog made it.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/demo_terminal.h"

namespace corvane_test {
namespace {

std::string WithCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool WaitForSink(DemoSetup& demo, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (demo.sink().Received().size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The send options dialog: the recipient in To (focused), Tab past its "(?)" button to
// the subject, Enter sends.
void FillSendOptions(TmuxSession& s, const std::string& file, const std::string& to, const std::string& subject) {
  ASSERT_TRUE(s.WaitFor("Send " + file));
  ASSERT_TRUE(s.WaitFor("Subject:"));
  s.Type(to);
  s.Keys({"Tab", "Tab"});
  s.Type(subject);
  ASSERT_TRUE(s.WaitFor(subject));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForGone("Send " + file, std::chrono::seconds(20)));
}

void ExpectSent(const SinkMessage& message, const std::string& to, const std::string& subject,
                const std::string& file_text) {
  EXPECT_EQ(message.mail_from, kDemoAddress);
  EXPECT_EQ(message.rcpt_to, std::vector<std::string>{to});
  EXPECT_EQ(message.login, kDemoUser) << "the account's SMTP login was used";
  const std::string& content = message.content;
  const size_t body = content.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos) << content;
  const std::string header = content.substr(0, body + 2);
  EXPECT_NE(header.find("\r\nFrom: Demo User <demo@corvane.test>\r\n"), std::string::npos) << header;
  EXPECT_NE(header.find("\r\nTo: " + to + "\r\n"), std::string::npos) << header;
  EXPECT_NE(header.find("\r\nSubject: " + subject + "\r\n"), std::string::npos) << header;
  EXPECT_NE(header.find("\r\nContent-Type: text/plain;"), std::string::npos) << header;
  // The file's lines, and the empty line the builder ends every text with.
  EXPECT_EQ(content.substr(body + 4), WithCrlf(file_text) + "\r\n");
}

TEST(DemoSendingTest, FilesCopiedIntoTheMailPanelArriveAtTheSink) {
  HostEnvironment env;
  DemoSetup demo;
  ASSERT_TRUE(demo.StartServers()) << demo.error();
  ASSERT_TRUE(demo.WriteSettings(env.registry(), env.data())) << demo.error();
  const std::string files = env.dir.File("files");
  DemoSetup::MakeFilesFolder(files);
  TmuxSession s(env, DemoHostCommand(files), 120, 35);
  ASSERT_TRUE(s.WaitFor(kDemoPop3Mailbox));

  // From the file panel into the mail panel's root: the plugin asks for the mailbox.
  s.Keys({"Tab"});
  ASSERT_TRUE(CursorTo(s, 0, "hello.txt"));
  s.Keys({"F5"});
  ASSERT_TRUE(s.WaitFor("Send from mailbox"));
  s.Keys({"Down", "Enter"});  // the second one: POP3 demo
  FillSendOptions(s, "hello.txt", "friend@example.org", "Hello from the demo");
  ASSERT_TRUE(WaitForSink(demo, 1));
  ExpectSent(demo.sink().Received()[0], "friend@example.org", "Hello from the demo", ReadFile(files + "/hello.txt"));
  EXPECT_NE(demo.sink().Received()[0].content.find("\r\nOrganization: Corvane demo, POP3 account\r\n"),
            std::string::npos)
      << "the chosen account sent it";

  // Into the IMAP4 mailbox: the mailbox the panel stands in sends, without asking.
  s.Keys({"Tab"});
  ASSERT_TRUE(CursorTo(s, 1, kDemoImapMailbox));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Lists"));
  s.Keys({"Tab"});
  ASSERT_TRUE(CursorTo(s, 0, "figures.csv"));
  s.Keys({"F5"});
  FillSendOptions(s, "figures.csv", "anna@corvane.test", "The figures again");
  EXPECT_EQ(s.Screen().find("Send from mailbox"), std::string::npos);
  ASSERT_TRUE(WaitForSink(demo, 2));
  ExpectSent(demo.sink().Received()[1], "anna@corvane.test", "The figures again", ReadFile(files + "/figures.csv"));
  EXPECT_NE(demo.sink().Received()[1].content.find("\r\nOrganization: Corvane demo, IMAP4 account\r\n"),
            std::string::npos)
      << "the mailbox the panel stands in sent it";

  ASSERT_TRUE(s.QuitWithF10());
  EXPECT_EQ(ReadFile(s.error_file()), "");
}

}  // namespace
}  // namespace corvane_test
