// The IMAP4 mailbox of the demo through the terminal host, as a newcomer uses it after
// `make demo`: the disks menu opens Corvane, Enter goes into the IMAP4 account and its
// INBOX, F5 copies two messages into the file panel, F8 deletes one on the server,
// Shift+F3 shows the beginning of another in the viewer.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/demo_terminal.h"

namespace corvane_test {
namespace {

namespace fs = std::filesystem;

const SeedMessage* SeedWithId(const DemoSetup& demo, const std::string& id) {
  for (const SeedMessage& message : demo.messages()) {
    if (message.message_id == id) return &message;
  }
  return nullptr;
}

// The files of the folder other than the demo's sample files.
std::vector<std::string> NewFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "hello.txt" && name != "figures.csv") names.push_back(name);
  }
  return names;
}

TEST(DemoMailboxTest, ImapInboxCopiedOutDeletedFromAndViewedThroughTheTerminal) {
  HostEnvironment env;
  DemoSetup demo;
  ASSERT_TRUE(demo.StartServers()) << demo.error();
  ASSERT_TRUE(demo.WriteSettings(env.registry(), env.data())) << demo.error();
  const std::string files = env.dir.File("files");
  DemoSetup::MakeFilesFolder(files);
  const std::vector<std::string> inbox = DemoFolderIds(demo, "INBOX");
  ASSERT_EQ(inbox.size(), 12u);

  TmuxSession s(env, DemoHostCommand(files), 120, 35);
  // The mail panel opens on the right with the two accounts.
  ASSERT_TRUE(s.WaitFor(kDemoPop3Mailbox));
  // Alt+F1: the left panel's disks menu; the plugin's entry opens Corvane there.
  s.Keys({"M-F1"});
  ASSERT_TRUE(s.WaitFor("Left panel"));
  const std::string entry = s.LineWith("Corvane mail");
  ASSERT_NE(entry.find("1"), std::string::npos) << s.Screen();
  s.Keys({"1"});
  ASSERT_TRUE(s.WaitForGone("Left panel"));
  ASSERT_TRUE(s.WaitFor(kDemoImapMailbox));
  EXPECT_LT(s.ColumnOf(kDemoImapMailbox), 60) << "Corvane opened in the left panel\n" << s.Screen();
  EXPECT_GE(s.ColumnOf(files), 60) << "the right panel shows the files\n" << s.Screen();

  // Into the IMAP4 account: its folders with their counts; into INBOX: its messages.
  ASSERT_TRUE(CursorTo(s, 0, kDemoImapMailbox));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Lists"));
  EXPECT_NE(s.LineWith("Archive").find("│2"), std::string::npos) << s.Screen();
  ASSERT_TRUE(CursorTo(s, 0, "INBOX"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Welcome to Corvane"));
  // Subjects decoded from koi8-r (an encoded word) and Windows-1251 (quoted-printable).
  EXPECT_NE(s.LineWith("2.MSG").find("Отчёт за март"), std::string::npos) << s.Screen();
  EXPECT_NE(s.LineWith("3.MSG").find("Фото с конференции"), std::string::npos) << s.Screen();

  // Insert selects 1.MSG and 2.MSG; F5 copies them to the file panel's folder.
  ASSERT_TRUE(CursorTo(s, 0, "1.MSG"));
  s.Keys({"IC", "IC", "F5"});
  ASSERT_TRUE(s.WaitFor("Copy the messages to:"));
  EXPECT_NE(s.Screen().find(files + "/"), std::string::npos) << s.Screen();
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForGone("Copy the messages to:"));
  ASSERT_TRUE(s.WaitFor("║1.MSG "));  // the file panel shows the new files
  ASSERT_TRUE(s.WaitFor("║2.MSG "));
  std::vector<std::string> copied = NewFiles(files);
  std::sort(copied.begin(), copied.end());
  ASSERT_EQ(copied, (std::vector<std::string>{"1.MSG", "2.MSG"}));
  for (int n = 1; n <= 2; ++n) {
    const SeedMessage* stored = SeedWithId(demo, inbox[n - 1]);
    ASSERT_NE(stored, nullptr) << inbox[n - 1];
    EXPECT_EQ(ReadFile(files + "/" + std::to_string(n) + ".MSG"), stored->content) << n << ".MSG";
  }

  // The cursor went on to 3.MSG: F8 deletes it on the server, after the question.
  ASSERT_EQ(PanelStatus(s, 0).rfind("3.MSG ", 0), 0u) << s.Screen();
  s.Keys({"F8"});
  ASSERT_TRUE(s.WaitFor("Delete 1 message(s) from the server?"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForGone("Фото с конференции"));
  std::vector<std::string> left = inbox;
  left.erase(left.begin() + 2);
  EXPECT_EQ(DemoFolderIds(demo, "INBOX"), left) << "exactly message 3 is gone from the server";

  // Shift+F3 on what is now 3.MSG (the message with the attachment): the viewer reads
  // its beginning, and Tab turns to the raw text.
  ASSERT_TRUE(CursorTo(s, 0, "3.MSG"));
  s.Keys({"S-F3"});
  ASSERT_TRUE(s.WaitFor("Subject: Quarterly figures (attached)"));
  EXPECT_NE(s.Screen().find("From:    Anna Lindqvist <anna@corvane.test>"), std::string::npos) << s.Screen();
  s.Keys({"Tab"});
  ASSERT_TRUE(s.WaitFor("Message-ID: " + left[2])) << s.Screen();
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Message-ID: "));

  ASSERT_TRUE(s.QuitWithF10());
  EXPECT_EQ(ReadFile(s.error_file()), "");
}

// Mail in UTF-8, ISO-8859-1, ISO-2022-JP and GB18030 and a folder with a Cyrillic name,
// shown decoded on the UTF-8 terminal.
TEST(DemoMailboxTest, EveryCharacterSetAndACyrillicFolderShowDecoded) {
  HostEnvironment env;
  DemoSetup demo;
  ASSERT_TRUE(demo.StartServers()) << demo.error();
  ASSERT_TRUE(demo.WriteSettings(env.registry(), env.data())) << demo.error();
  const std::string files = env.dir.File("files");
  DemoSetup::MakeFilesFolder(files);

  TmuxSession s(env, DemoHostCommand(files), 160, 40);
  ASSERT_TRUE(s.WaitFor(kDemoImapMailbox));
  ASSERT_TRUE(CursorTo(s, 1, kDemoImapMailbox));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Lists"));
  // The folder's modified UTF-7 name is shown decoded, and it can be entered.
  ASSERT_TRUE(s.WaitFor("Проекты")) << s.Screen();
  EXPECT_EQ(s.Screen().find("&BB8"), std::string::npos) << s.Screen();
  ASSERT_TRUE(CursorTo(s, 1, "Проекты"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("План проекта")) << s.Screen();
  ASSERT_TRUE(CursorTo(s, 1, ".."));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("INBOX"));
  ASSERT_TRUE(CursorTo(s, 1, "INBOX"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Welcome to Corvane"));
  for (const char* shown : {"Привет — café 🎉", "Jiří Novák", "Grüße aus München", "Jürgen Müller", "会議の議事録",
                            "田中太郎", "季度报告", "王芳"}) {
    EXPECT_NE(s.Screen().find(shown), std::string::npos) << shown << "\n" << s.Screen();
  }
  ASSERT_TRUE(s.QuitWithF10());
  EXPECT_EQ(ReadFile(s.error_file()), "");
}

}  // namespace
}  // namespace corvane_test
