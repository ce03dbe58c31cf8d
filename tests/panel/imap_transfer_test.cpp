// Copying and moving IMAP4 messages against a scripted server whose answers fall short:
// a message is flagged and expunged only when all of it, as listed, is in its file,
// every other one stays on the server with one error naming it, and the copy goes on
// while the connection works. Moving between folders expunges only what was copied.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_attributes.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/panel/panel_test_support.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::ScriptedPeer;
using corvane_test::TempDir;

enum { kDestinationEdit = 3, kCopyButton = 6 };  // copy dialog
enum { kInputEdit = 2, kInputOk = 3 };           // one-line input

const std::string kHeader = "From: a@b\r\nSubject: x\r\n\r\n";

// The text is asked for as what follows the header in the whole message.
std::string TextItems() { return "BODY[]<" + std::to_string(kHeader.size()) + ".4294967295>"; }
std::string TextAnswer() { return "BODY[]<" + std::to_string(kHeader.size()) + ">"; }

std::string Literal(const std::string& bytes) { return "{" + std::to_string(bytes.size()) + "}\r\n" + bytes; }

// A server with an empty INBOX listed and entered, whose commands the test goes on to
// script in order, each with its tag.
class ScriptedMailbox {
 public:
  explicit ScriptedMailbox(ScriptedPeer& peer) : peer_(peer) {
    peer_.Send("* OK ready\r\n").ExpectPrefix(Tag() + " LOGIN ").Send(tag_ + " OK\r\n");
    Answer("CAPABILITY", "* CAPABILITY IMAP4rev1\r\n");
    Answer("LIST \"\" \"INBOX\"", "* LIST () \"/\" \"INBOX\"\r\n");
    Answer("STATUS \"INBOX\" (MESSAGES RECENT UNSEEN)", "");
    Answer("SELECT \"INBOX\"", "* 0 EXISTS\r\n");
    Answer("NOOP", "");
    Answer("STATUS \"INBOX\" (MESSAGES)", "* STATUS \"INBOX\" (MESSAGES 0)\r\n");
  }
  // The next command must be `command`; the server answers `untagged` and the status.
  ScriptedMailbox& Answer(const std::string& command, const std::string& untagged,
                          const std::string& status = "OK") {
    const std::string tag = Tag();
    peer_.Expect(tag + " " + command + "\r\n").Send(untagged + tag + " " + status + "\r\n");
    return *this;
  }
  ScriptedMailbox& Logout() {
    peer_.ExpectPrefix(Tag() + " LOGOUT").Send(tag_ + " OK\r\n").Close();
    return *this;
  }

 private:
  std::string Tag() { return tag_ = "CVL" + std::to_string(++count_); }
  ScriptedPeer& peer_;
  int count_ = 0;
  std::string tag_;
};

class ImapTransferTest : public testing::Test {
 protected:
  ImapTransferTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 10;
    ResumeDownload = 1;
  }
  ~ImapTransferTest() override {
    Timeout = kDefaultTimeout;
    ResumeDownload = 0;
  }
  host::PluginPanel& panel() { return harness.host.panel(); }
  void Enter() {
    ASSERT_TRUE(OpenImapPanel(harness, peer));
    ASSERT_EQ(panel().SetDirectory("Imap"), TRUE);
    ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE);
  }
  // Puts messages 1..n with these sizes and unique identifiers into the panel, as the
  // listing would have, all selected.
  void List(const std::vector<std::pair<uint32_t, std::string>>& messages) {
    std::vector<PluginPanelItem> items;
    std::vector<std::vector<std::string>> texts;
    for (size_t i = 0; i < messages.size(); ++i) {
      texts.push_back({"a@b", "?", "x", messages[i].second, kHeader});
    }
    std::vector<std::vector<char*>> pointers(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
      PluginPanelItem item{};
      CopyText(item.FindData.cFileName, std::to_string(i + 1).c_str());
      item.FindData.nFileSizeLow = messages[i].first;
      item.Flags = PPIF_SELECTED;
      for (std::string& text : texts[i]) pointers[i].push_back(text.data());
      item.CustomColumnData = pointers[i].data();
      item.CustomColumnNumber = 5;
      items.push_back(item);
    }
    panel().SetItems(items);
  }
  int Copy(bool move) {
    harness.ui.AnswerDialog([this](FarDialogItem* items, int) {
      host::SetItemText(items, kDestinationEdit, out.path());
      return kCopyButton;
    });
    std::string dest = out.path();
    return panel().GetFiles(move, &dest);
  }
  std::string Kept(int number, int reason) {
    return "Message " + std::to_string(number) + " is kept on the server: " + harness.Msg(reason);
  }

  ScriptedPeer peer;
  ScriptedMailbox server{peer};
  PluginHarness harness;
  TempDir out;
};

TEST_F(ImapTransferTest, OnlyMessagesThatCameWholeAreMovedAndTheCopyGoesOn) {
  const std::string text = "Hello\r\nthere\r\n";
  const uint32_t whole = static_cast<uint32_t>(kHeader.size() + text.size());
  auto fetch = [&](int n, const std::string& item, const std::string& literal) {
    return "* " + std::to_string(n) + " FETCH (" + item + " " + literal + ")\r\n";
  };
  auto uid = [](int n, int u) { return "* " + std::to_string(n) + " FETCH (UID " + std::to_string(u) + ")\r\n"; };
  // 1: whole literals, but fewer bytes than listed.
  server.Answer("FETCH 1 UID", uid(1, 11))
      .Answer("FETCH 1 RFC822.HEADER", fetch(1, "RFC822.HEADER", Literal(kHeader)))
      .Answer("FETCH 1 " + TextItems(), fetch(1, TextAnswer(), Literal(text)));
  // 2: a literal of negative size, followed by what it would have held.
  server.Answer("FETCH 2 UID", uid(2, 12))
      .Answer("FETCH 2 RFC822.HEADER", fetch(2, "RFC822.HEADER", Literal(kHeader)))
      .Answer("FETCH 2 " + TextItems(), fetch(2, TextAnswer(), "{-5}\r\n" + text));
  // 3: as listed, so moved.
  server.Answer("FETCH 3 UID", uid(3, 13))
      .Answer("FETCH 3 RFC822.HEADER", fetch(3, "RFC822.HEADER", Literal(kHeader)))
      .Answer("FETCH 3 " + TextItems(), fetch(3, TextAnswer(), Literal(text)))
      .Answer("FETCH 3 UID", uid(3, 13))
      .Answer("UID STORE 13 +FLAGS.SILENT (\\Deleted)", "")
      .Answer("EXPUNGE", "* 3 EXPUNGE\r\n")
      .Logout();
  Enter();
  List({{whole + 500, "11"}, {whole, "12"}, {whole, "13"}});

  EXPECT_EQ(Copy(true), 0) << "not every message was moved";
  EXPECT_EQ(harness.ui.Errors(), (std::vector<std::string>{Kept(1, 291), Kept(2, 290)}));

  const std::string partial = ReadFile(out.File("1"));
  EXPECT_EQ(partial, "X-Corvane-ResumeData: 0000000000011:" + std::string(13 - 2, '0') + std::to_string(text.size()) +
                         "\r\n" + kHeader + text);
  EXPECT_EQ(platform::GetFileAttributes(out.File("1").c_str()), platform::kAttributeHidden);
  EXPECT_FALSE(corvane_test::FileExists(out.File("2"))) << "nothing written from an impossible literal";
  EXPECT_EQ(ReadFile(out.File("3")), kHeader + text);
  EXPECT_EQ(platform::GetFileAttributes(out.File("3").c_str()), platform::kAttributeNormal);
  panel().Close();
  EXPECT_THAT(peer.Finish(), testing::IsEmpty());
}

TEST_F(ImapTransferTest, AFailedCopyToAnotherFolderExpungesNothing) {
  server.Answer("UID COPY 11 \"Archive\"", "", "NO [TRYCREATE] no such folder")
      .Answer("NOOP", "")  // the panel read again after the move
      .Answer("STATUS \"INBOX\" (MESSAGES)", "* STATUS \"INBOX\" (MESSAGES 1)\r\n")
      .Answer("FETCH 1:1 (UID FLAGS RFC822.SIZE INTERNALDATE BODY.PEEK[HEADER])", "")
      .Logout();
  Enter();
  List({{100, "11"}});
  panel().ClearSelection();
  panel().SetCurrent("1");
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    host::SetItemText(items, kInputEdit, "Archive");
    return kInputOk;
  });
  panel().ProcessKey(VK_F6, PKF_SHIFT);
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{"UID COPY" + harness.Msg(151)});
  panel().Close();
  EXPECT_THAT(peer.Finish(), testing::IsEmpty()) << "no STORE, no EXPUNGE";
}

}  // namespace
}  // namespace corvane
