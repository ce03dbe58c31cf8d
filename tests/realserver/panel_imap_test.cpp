// An IMAP4 mailbox of a real Dovecot through the panel's entry points: folders entered
// and left, messages copied out byte for byte; downloads interrupted by the break key
// and by a connection cut in the middle of the message, kept as hidden files with
// their resume line and resumed to the whole message; moves and deletions expunging
// exactly their messages; a full disk keeping the message; folders created, renamed
// and deleted; messages copied and moved between folders; the quick view; filters.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_attributes.h"
#include "plugin/net/imap.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "plugin/panel/corvane.h"
#include "tests/panel/panel_test_support.h"
#include "tests/support/code_page_scope.h"
#include "tests/support/interrupting_relay.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace corvane {
namespace {

using corvane_test::FileExists;
using corvane_test::InterruptingRelay;
using corvane_test::MakeMessage;
using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::RealServerBench;
using corvane_test::SeedMessage;
using corvane_test::TempDir;
using corvane_test::WriteFile;
using host::UiCall;

auto* const bench = RealServerBench::Install();

enum { kDestinationEdit = 3, kCopyButton = 6 };         // copy dialog
enum { kInputEdit = 2, kInputOk = 3 };                  // one-line input
enum { kFilterPattern = 2, kFilterFile = 7, kFilterOk = 8 };  // filter dialog

constexpr size_t kBigBytes = 1 << 20;

std::string Id(const std::string& id) { return "<" + id + "@corvane.test>"; }
std::string HeaderOf(const std::string& content) { return content.substr(0, content.find("\r\n\r\n") + 4); }

class PanelImapTest : public testing::Test {
 protected:
  PanelImapTest() : relay(RealServerBench::dovecot().imap_port()) {
    corvane_test::UsePrivateLockFolder();
    Timeout = 30;
    CopyText(IMAP_Inbox, "*");
    static std::atomic<int> users{0};
    user_ = "panelimap" + std::to_string(users++);
    seeds_ = corvane_test::StandardMessages(kBigBytes);
    seeds_.push_back(MakeMessage("INBOX", "dotdot-7", "..", "", "a name of its own\r\n"));
    RealServerBench::dovecot().AddUser(user_, "pw", seeds_);
    AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = relay.port(), .login = user_, .password = "pw"});
    EXPECT_TRUE(panel().Open());
    EXPECT_EQ(panel().SetDirectory("Imap"), TRUE) << Errors();
  }
  ~PanelImapTest() override {
    ResumeDownload = 0;
    CopyText(IMAP_Inbox, kDefaultImapInbox);
  }

  host::PluginPanel& panel() { return harness.host.panel(); }
  std::string Errors() {
    std::string all;
    for (const std::string& e : harness.ui.Errors()) all += e + "\n";
    return all;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < panel().item_count(); ++i) names.push_back(panel().item(i).FindData.cFileName);
    return names;
  }
  std::string NameOf(const std::string& id) {
    for (int i = 0; i < panel().item_count(); ++i) {
      if (panel().column(i, 4).find(Id(id)) != std::string::npos) return panel().item(i).FindData.cFileName;
    }
    return "<" + id + " not listed>";
  }
  // The Message-IDs (short form) of the messages listed now.
  std::set<std::string> Listed() {
    std::set<std::string> ids;
    for (int i = 0; i < panel().item_count(); ++i) {
      for (const SeedMessage& seed : seeds_) {
        if (panel().column(i, 4).find(seed.message_id) != std::string::npos) {
          ids.insert(seed.message_id.substr(1, seed.message_id.find('@') - 1));
        }
      }
    }
    return ids;
  }
  // The messages of a folder as a session of its own sees them.
  std::set<std::string> InFolder(const std::string& folder) {
    IMAP imap(false, "", 0);
    std::set<std::string> ids;
    if (imap.Connect("127.0.0.1", RealServerBench::dovecot().imap_port()) != 0 ||
        imap.Login(user_.c_str(), "pw") != 0 || imap.Select(folder.c_str()) != 0) {
      ADD_FAILURE() << imap.LastError();
      return ids;
    }
    for (int n = 1; n <= imap.Exists; ++n) {
      EXPECT_EQ(imap.Fetch(n, "RFC822.HEADER", 0, 0, nullptr), 0) << imap.LastError();
      for (const SeedMessage& seed : seeds_) {
        if (std::string(imap.GetResponse()).find(seed.message_id) != std::string::npos) {
          ids.insert(seed.message_id.substr(1, seed.message_id.find('@') - 1));
        }
      }
    }
    EXPECT_EQ(imap.Logout(), 0);
    return ids;
  }
  const SeedMessage& Seed(const std::string& id) {
    for (const SeedMessage& seed : seeds_) {
      if (seed.message_id == Id(id)) return seed;
    }
    throw std::runtime_error("no seed " + id);
  }
  std::string Uid(const std::string& id) { return panel().column(panel().Find(NameOf(id)), 3); }
  int Copy(const std::vector<std::string>& ids, const std::string& destination, bool move = false, int op_mode = 0) {
    panel().ClearSelection();
    for (const std::string& id : ids) EXPECT_TRUE(panel().Select(NameOf(id))) << id;
    harness.ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, kDestinationEdit, destination);
      return kCopyButton;
    });
    std::string dest = out.path();
    return panel().GetFiles(move, &dest, op_mode);
  }
  void AnswerInput(const std::string& text) {
    harness.ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, kInputEdit, text);
      return kInputOk;
    });
  }
  // Back into the mailbox with a new session, after the old one was broken.
  void EnterAgain(const std::string& folder) {
    relay.Pass();
    if (panel().SetDirectory("..") == TRUE && panel().description().cur_dir != "") panel().SetDirectory("..");
    ASSERT_EQ(panel().SetDirectory("Imap"), TRUE) << Errors();
    ASSERT_EQ(panel().SetDirectory(folder), TRUE) << Errors();
  }
  std::set<std::string> Without(std::set<std::string> ids, const std::vector<std::string>& gone) {
    for (const std::string& id : gone) ids.erase(id);
    return ids;
  }
  const std::set<std::string> kInbox{"plain-1", "koi8-2", "utf8-3", "dots-4", "empty-5", "big-6", "dotdot-7"};

  InterruptingRelay relay;
  PluginHarness harness;
  TempDir out;
  std::string user_;
  std::vector<SeedMessage> seeds_;
};

TEST_F(PanelImapTest, FoldersEnteredAndLeftAndMessagesCopiedOut) {
  EXPECT_NE(panel().Find("INBOX"), -1);
  EXPECT_NE(panel().Find("Sent Items"), -1);
  ASSERT_EQ(panel().SetDirectory("Sent Items"), TRUE) << Errors();
  EXPECT_EQ(Listed(), (std::set<std::string>{"sent-9", "sent-10"}));
  ASSERT_EQ(panel().SetDirectory(".."), TRUE);
  EXPECT_NE(panel().Find("Archive"), -1) << "the folder list again";
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  EXPECT_EQ(Listed(), kInbox);

  ASSERT_EQ(Copy({"plain-1", "koi8-2", "dots-4", "big-6", "empty-5"}, out.path()), 1) << Errors();
  for (const char* id : {"plain-1", "koi8-2", "dots-4", "big-6", "empty-5"}) {
    const std::string file = out.File(NameOf(id));
    EXPECT_TRUE(ReadFile(file) == Seed(id).content) << id;
    EXPECT_EQ(platform::GetFileAttributes(file.c_str()), platform::kAttributeNormal) << id;
  }
  EXPECT_TRUE(harness.ui.screen().empty());

  // Names from the subject carry no extension, and never leave the folder.
  UseNameFt = 1;
  CopyText(NameFormat, "%subj%");
  ASSERT_EQ(Copy({"dotdot-7", "dots-4"}, out.path()), 1) << Errors();
  UseNameFt = 0;
  EXPECT_TRUE(ReadFile(out.File("__")) == Seed("dotdot-7").content);
  EXPECT_TRUE(ReadFile(out.File("Lines with dots")) == Seed("dots-4").content);
  EXPECT_EQ(Listed(), kInbox);
}

// A folder entered by typing its name inside another: ".." comes back to the outer
// folder with the server's selection on it, so its listing and downloads work.
TEST_F(PanelImapTest, LeavingAnInnerFolderSelectsTheOuterOneAgain) {
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  ASSERT_EQ(panel().SetDirectory("Archive"), TRUE) << Errors();
  EXPECT_EQ(Listed(), (std::set<std::string>{"archive-7", "archive-8"}));
  ASSERT_EQ(panel().SetDirectory(".."), TRUE) << Errors();
  EXPECT_EQ(panel().description().cur_dir, "INBOX");
  EXPECT_EQ(Listed(), kInbox);
  ASSERT_EQ(Copy({"plain-1"}, out.path()), 1) << Errors();
  EXPECT_TRUE(ReadFile(out.File(NameOf("plain-1"))) == Seed("plain-1").content);

  // A folder the server refuses: one error, and the panel stays in INBOX, still selected.
  harness.ui.Clear();
  EXPECT_EQ(panel().SetDirectory("Nowhere"), FALSE);
  EXPECT_EQ(harness.ui.Errors().size(), 1u) << Errors();
  EXPECT_EQ(panel().description().cur_dir, "INBOX");
  ASSERT_TRUE(panel().Read());
  EXPECT_EQ(Listed(), kInbox);

  ASSERT_EQ(panel().SetDirectory(".."), TRUE) << Errors();
  EXPECT_EQ(panel().description().cur_dir, "Imap");
  EXPECT_NE(panel().Find("Archive"), -1) << "the folder list";
  EXPECT_TRUE(harness.ui.Errors().size() == 1u) << Errors();
}

// The outer folder was deleted meanwhile by another client: the user is told, and the
// panel shows the folder list instead of a folder it cannot read.
TEST_F(PanelImapTest, OuterFolderGoneLeadsBackToTheFolderList) {
  ASSERT_EQ(panel().SetDirectory("Archive"), TRUE) << Errors();
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  {
    IMAP other(false, "", 0);
    ASSERT_EQ(other.Connect("127.0.0.1", RealServerBench::dovecot().imap_port()), 0);
    ASSERT_EQ(other.Login(user_.c_str(), "pw"), 0);
    ASSERT_EQ(other.DeleteFolder("Archive"), 0) << other.LastError();
    EXPECT_EQ(other.Logout(), 0);
  }
  harness.ui.Clear();
  EXPECT_EQ(panel().SetDirectory(".."), TRUE);
  EXPECT_EQ(harness.ui.Errors().size(), 1u) << Errors();
  EXPECT_EQ(panel().description().cur_dir, "Imap");
  EXPECT_EQ(panel().view_mode(), 2);
  EXPECT_EQ(panel().Find("Archive"), -1);
  EXPECT_NE(panel().Find("INBOX"), -1);
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  EXPECT_EQ(Listed(), kInbox);
}

TEST_F(PanelImapTest, CancelledDownloadIsKeptAndResumed) {
  ResumeDownload = 1;
  // Only the break key can end the stalled transfer: a broken cancel hangs the test.
  Timeout = 3600;
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  const std::string name = NameOf("big-6");
  const std::string uid = Uid("big-6");
  const SeedMessage& big = Seed("big-6");

  relay.HoldAfter(100000);
  // The break comes once the relay holds the rest and the panel has shown text bytes
  // arriving (the progress box's first draw, then one per receive).
  const int draws_before = harness.ui.status_draws();
  std::thread breaker([&] {
    if (!relay.WaitInterrupted(20000)) return;
    for (int waited = 0; harness.ui.status_draws() < draws_before + 2 && waited < 20000; waited += 5) {
      platform::SleepMs(5);
    }
    panel().ProcessEvent(FE_BREAK, nullptr);
  });
  // Moved: a cancelled transfer must leave the message on the server, neither flagged
  // nor expunged.
  int result = Copy({"big-6"}, out.path(), true);
  breaker.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(harness.ui.Errors().empty()) << "the cancel the user asked for needs no error box";
  EXPECT_TRUE(harness.ui.screen().empty());
  EXPECT_EQ(InFolder("INBOX"), kInbox) << "not moved while partial";

  const std::string file = out.File(name);
  const std::string partial = ReadFile(file);
  ASSERT_GT(partial.size(), 51u);
  long offset = std::stol(partial.substr(36, 13));
  EXPECT_EQ(partial.substr(0, 36), "X-Corvane-ResumeData: " + std::string(13 - uid.size(), '0') + uid + ":");
  EXPECT_GT(offset, 0);
  EXPECT_LT(offset, static_cast<long>(kBigBytes));
  EXPECT_TRUE(partial.substr(51) == big.content.substr(0, HeaderOf(big.content).size() + offset));
  EXPECT_EQ(platform::GetFileAttributes(file.c_str()), platform::kAttributeHidden);

  // Resumed with a new session: the rest is fetched and appended.
  harness.ui.Clear();
  EnterAgain("INBOX");
  harness.ui.Clear();
  harness.ui.AnswerMessage(1);  // resume
  ASSERT_EQ(Copy({"big-6"}, out.path()), 1) << Errors();
  const UiCall& question = *harness.ui.Questions().at(0);
  EXPECT_EQ(question.texts, (std::vector<std::string>{harness.Msg(49), "The file " + name + " already exists.",
                                                      harness.Msg(50), harness.Msg(51), harness.Msg(183),
                                                      harness.Msg(12)}));
  EXPECT_TRUE(ReadFile(file) == "X-Corvane-ResumeData: 0000000000000:0000000000000\r\n" + big.content);
  EXPECT_EQ(platform::GetFileAttributes(file.c_str()), platform::kAttributeNormal);

  // A finished file, or one of another message, cannot be resumed.
  harness.ui.Clear();
  harness.ui.AnswerMessage(1);
  EXPECT_EQ(Copy({"big-6"}, out.path()), -1);
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(184)});
  EXPECT_TRUE(ReadFile(file) == "X-Corvane-ResumeData: 0000000000000:0000000000000\r\n" + big.content);
}

TEST_F(PanelImapTest, DownloadCutOffByTheServerIsResumedAndOnlyThenMoved) {
  ResumeDownload = 1;
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  const std::string name = NameOf("big-6");
  const SeedMessage& big = Seed("big-6");

  relay.CutAfter(300000);
  EXPECT_EQ(Copy({"big-6"}, out.path(), true), 0);
  EXPECT_EQ(harness.ui.Errors().size(), 1u) << Errors();
  const std::string file = out.File(name);
  EXPECT_EQ(platform::GetFileAttributes(file.c_str()), platform::kAttributeHidden);
  const std::string partial = ReadFile(file);
  ASSERT_GT(partial.size(), 51u);
  long offset = std::stol(partial.substr(36, 13));
  EXPECT_GT(offset, 0);
  EXPECT_TRUE(partial.substr(51) == big.content.substr(0, HeaderOf(big.content).size() + offset));
  EXPECT_EQ(InFolder("INBOX"), kInbox) << "not moved while partial";

  EnterAgain("INBOX");
  harness.ui.Clear();
  harness.ui.AnswerMessage(1);  // resume
  ASSERT_EQ(Copy({"big-6"}, out.path(), true), 1) << Errors();
  EXPECT_TRUE(ReadFile(file) == "X-Corvane-ResumeData: 0000000000000:0000000000000\r\n" + big.content);
  EXPECT_EQ(Listed(), Without(kInbox, {"big-6"}));
  EXPECT_EQ(InFolder("INBOX"), Without(kInbox, {"big-6"}));
}

TEST_F(PanelImapTest, ConnectionCutInTheMiddleIsReplacedOnTheNextAction) {
  ResumeDownload = 1;
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  relay.CutAfter(300000);
  EXPECT_EQ(Copy({"big-6", "dotdot-7"}, out.path()), 0);
  EXPECT_EQ(harness.ui.Errors().size(), 1u) << Errors();
  EXPECT_FALSE(FileExists(out.File(NameOf("dotdot-7")))) << "no message fetched over a lost connection";

  // The next action opens a new connection, in the folder the panel stands in.
  relay.Pass();
  harness.ui.Clear();
  ASSERT_TRUE(panel().Read());
  EXPECT_EQ(Listed(), kInbox);
  ASSERT_EQ(Copy({"plain-1"}, out.path()), 1) << Errors();
  EXPECT_TRUE(ReadFile(out.File(NameOf("plain-1"))) == Seed("plain-1").content);
  // Leaving the folder and going up need no second new connection.
  ASSERT_EQ(panel().SetDirectory(".."), TRUE) << Errors();
  EXPECT_NE(panel().Find("INBOX"), -1);
  EXPECT_TRUE(harness.ui.Errors().empty()) << Errors();
}

TEST_F(PanelImapTest, WithoutResumeAnInterruptedDownloadWritesNothing) {
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  relay.CutAfter(300000);
  EXPECT_EQ(Copy({"big-6"}, out.path()), 0);
  EXPECT_EQ(harness.ui.Errors().size(), 1u);
  EXPECT_FALSE(FileExists(out.File(NameOf("big-6"))));
}

TEST_F(PanelImapTest, MovesAndDeletionsExpungeExactlyTheirMessages) {
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  // A full disk: the message stays, and the user is told.
  harness.ui.AnswerMessage(0);  // overwrite /dev/full, which exists
  EXPECT_EQ(Copy({"koi8-2"}, "/dev/full", true), 0);
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(230)});
  EXPECT_EQ(InFolder("INBOX"), kInbox);

  // In silent mode a move only copies.
  harness.ui.Clear();
  panel().ClearSelection();
  panel().SetCurrent(NameOf("utf8-3"));
  std::string dest = out.path();
  EXPECT_EQ(panel().GetFiles(true, &dest, OPM_SILENT), 1);
  EXPECT_TRUE(harness.ui.Questions().empty());
  EXPECT_TRUE(ReadFile(out.File(NameOf("utf8-3"))) == Seed("utf8-3").content);
  EXPECT_EQ(InFolder("INBOX"), kInbox);

  const std::string dots_file = out.File(NameOf("dots-4"));
  ASSERT_EQ(Copy({"dots-4"}, out.path(), true), 1) << Errors();
  EXPECT_TRUE(ReadFile(dots_file) == Seed("dots-4").content);
  EXPECT_EQ(Listed(), Without(kInbox, {"dots-4"}));

  harness.ui.Clear();
  panel().ClearSelection();
  panel().Select(NameOf("plain-1"));
  panel().Select(NameOf("empty-5"));
  harness.ui.AnswerMessage(0);
  EXPECT_EQ(panel().DeleteFiles(), TRUE) << Errors();
  EXPECT_EQ(harness.ui.Questions().size(), 1u);
  EXPECT_EQ(Listed(), Without(kInbox, {"dots-4", "plain-1", "empty-5"}));
  EXPECT_EQ(InFolder("INBOX"), Without(kInbox, {"dots-4", "plain-1", "empty-5"}));

  panel().ClearSelection();
  panel().SetCurrent(NameOf("koi8-2"));
  EXPECT_EQ(panel().DeleteFiles(OPM_SILENT), TRUE);
  EXPECT_EQ(InFolder("INBOX"), Without(kInbox, {"dots-4", "plain-1", "empty-5", "koi8-2"}));
  EXPECT_TRUE(harness.ui.screen().empty());
}

TEST_F(PanelImapTest, FoldersCreatedRenamedAndDeleted) {
  AnswerInput("Projects");
  EXPECT_EQ(panel().ProcessKey(VK_F7, 0), TRUE);
  EXPECT_NE(panel().Find("Projects"), -1) << Errors();
  const UiCall& input = *harness.ui.Calls(UiCall::kDialog).at(0);
  EXPECT_EQ(input.texts[0], harness.Msg(235));
  EXPECT_EQ(input.texts[1], harness.Msg(236));

  harness.ui.Clear();
  AnswerInput("Archive");
  EXPECT_EQ(panel().ProcessKey(VK_F7, 0), TRUE);
  EXPECT_EQ(harness.ui.Errors().size(), 1u) << "the server's refusal";

  harness.ui.Clear();
  ASSERT_TRUE(panel().SetCurrent("Projects"));
  AnswerInput("Done");
  EXPECT_EQ(panel().ProcessKey(VK_F6, 0), TRUE);
  EXPECT_EQ(panel().Find("Projects"), -1);
  EXPECT_NE(panel().Find("Done"), -1) << Errors();

  // Two folders selected: F6 renames nothing.
  harness.ui.Clear();
  panel().Select("Done");
  panel().Select("Archive");
  EXPECT_EQ(panel().ProcessKey(VK_F6, 0), TRUE);
  EXPECT_TRUE(harness.ui.calls.empty());

  panel().ClearSelection();
  ASSERT_TRUE(panel().SetCurrent("Done"));
  harness.ui.AnswerMessage(0);
  EXPECT_EQ(panel().DeleteFiles(), TRUE) << Errors();
  EXPECT_EQ(harness.ui.Questions().at(0)->texts,
            (std::vector<std::string>{harness.Msg(237), harness.Msg(238), harness.Msg(11), harness.Msg(12)}));
  EXPECT_EQ(panel().Find("Done"), -1);
  EXPECT_NE(panel().Find("Archive"), -1);
}

// A folder with a Cyrillic name made, renamed, listed and entered; the server keeps it
// in modified UTF-7, and a session of its own finds it under that name.
TEST_F(PanelImapTest, NonAsciiFoldersAndUtf8Subjects) {
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  AnswerInput("Проекты 2026");
  EXPECT_EQ(panel().ProcessKey(VK_F7, 0), TRUE);
  EXPECT_NE(panel().Find("Проекты 2026"), -1) << Errors();
  ASSERT_TRUE(panel().SetCurrent("Проекты 2026"));
  AnswerInput("Отчёты 日本語 😀");
  EXPECT_EQ(panel().ProcessKey(VK_F6, 0), TRUE);
  EXPECT_EQ(panel().Find("Проекты 2026"), -1) << Errors();
  EXPECT_NE(panel().Find("Отчёты 日本語 😀"), -1) << Errors();
  EXPECT_EQ(InFolder("Отчёты 日本語 😀"), std::set<std::string>{}) << "it exists on the server";

  // A UTF-8 subject shows decoded; the new folder is entered by its shown name.
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  const int utf8_message = panel().Find(NameOf("utf8-3"));
  ASSERT_NE(utf8_message, -1);
  EXPECT_EQ(panel().column(utf8_message, 2), "Здравствуй € and more") << panel().column(utf8_message, 2);
  ASSERT_EQ(panel().SetDirectory(".."), TRUE) << Errors();
  ASSERT_EQ(panel().SetDirectory("Отчёты 日本語 😀"), TRUE) << Errors();
  ASSERT_EQ(panel().item_count(), 1) << Errors() << "only \"..\" in a new folder";
  EXPECT_STREQ(panel().item(0).FindData.cFileName, "..");
  EXPECT_TRUE(harness.ui.Errors().empty()) << Errors();
}

TEST_F(PanelImapTest, MessagesCopiedAndMovedBetweenFolders) {
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  panel().SetCurrent(NameOf("plain-1"));
  AnswerInput("Archive");
  EXPECT_EQ(panel().ProcessKey(VK_F5, PKF_SHIFT), TRUE);
  EXPECT_EQ(harness.ui.Calls(UiCall::kDialog).at(0)->texts[0], harness.Msg(241));
  EXPECT_EQ(Listed(), kInbox);

  harness.ui.Clear();
  panel().Select(NameOf("koi8-2"));
  panel().Select(NameOf("utf8-3"));
  AnswerInput("Archive");
  EXPECT_EQ(panel().ProcessKey(VK_F6, PKF_SHIFT), TRUE);
  EXPECT_EQ(harness.ui.Calls(UiCall::kDialog).at(0)->texts[0], harness.Msg(243));
  EXPECT_TRUE(harness.ui.Errors().empty()) << Errors();
  EXPECT_EQ(Listed(), Without(kInbox, {"koi8-2", "utf8-3"}));
  EXPECT_TRUE(panel().SelectedNames().empty());
  EXPECT_EQ(InFolder("Archive"), (std::set<std::string>{"archive-7", "archive-8", "plain-1", "koi8-2", "utf8-3"}));

  // A folder that does not exist: the server's refusal; nothing moves.
  for (int key : {VK_F5, VK_F6}) {
    harness.ui.Clear();
    panel().Select(NameOf("dots-4"));
    panel().Select(NameOf("empty-5"));
    AnswerInput("Nowhere");
    EXPECT_EQ(panel().ProcessKey(key, PKF_SHIFT), TRUE);
    EXPECT_EQ(harness.ui.Errors().size(), 1u);
    if (key == VK_F5) {
      EXPECT_EQ(panel().SelectedNames().size(), 2u) << "copying keeps the selection";
    }
  }
  EXPECT_EQ(InFolder("INBOX"), Without(kInbox, {"koi8-2", "utf8-3"}));
}

TEST_F(PanelImapTest, QuickViewRefreshAndFilters) {
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  QuickViewBytes = 10;
  panel().SetCurrent(NameOf("big-6"));
  EXPECT_EQ(panel().ProcessKey(VK_F3, PKF_SHIFT), TRUE);
  auto viewers = harness.ui.Calls(UiCall::kViewer);
  ASSERT_EQ(viewers.size(), 1u) << Errors();
  const std::string header = HeaderOf(Seed("big-6").content);
  // The reading comes first; the raw beginning follows the form-feed line.
  const std::string raw = "\f\n" + Seed("big-6").content.substr(0, header.size() + 10);
  const std::string& content = viewers[0]->file_content;
  EXPECT_TRUE(content.size() > raw.size() && content.compare(content.size() - raw.size(), raw.size(), raw) == 0);
  EXPECT_FALSE(FileExists(viewers[0]->texts[0]));

  // A typed pattern.
  harness.ui.Clear();
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    host::SetItemText(items, kFilterPattern, "subject:*DOTS*");
    return kFilterOk;
  });
  EXPECT_EQ(panel().ProcessKey(VK_F6, PKF_ALT), TRUE);
  EXPECT_EQ(panel().SelectedNames(), std::vector<std::string>{NameOf("dots-4")});

  // A filter file: the last matching rule in the file decides.
  std::filesystem::create_directories(harness.module_folder() + "/FILTERS");
  WriteFile(harness.module_folder() + "/FILTERS/order.cvf",
            "name=Order\nselect=subject:*\nunselect=subject:*dots*\nselect=subject: lines*\nunselect=subject:*big*\n");
  harness.ui.AnswerDialog(kFilterFile);
  harness.ui.AnswerMenu(0);
  EXPECT_EQ(panel().ProcessKey(VK_F6, PKF_ALT), TRUE);
  std::vector<std::string> selected = panel().SelectedNames();
  std::set<std::string> expected;
  for (const char* id : {"plain-1", "koi8-2", "utf8-3", "dots-4", "empty-5", "dotdot-7"}) expected.insert(NameOf(id));
  EXPECT_EQ(std::set<std::string>(selected.begin(), selected.end()), expected);

  // Ctrl+R reads the folder anew; a plain re-read is served from the listing kept.
  RealServerBench::dovecot().Deliver(user_, MakeMessage("INBOX", "new-11", "New mail", "", "new\r\n"));
  seeds_.push_back(MakeMessage("INBOX", "new-11", "New mail", "", "new\r\n"));
  bool seen = false;
  for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
    panel().Read();
    EXPECT_EQ(Listed(), kInbox);
    EXPECT_EQ(panel().ProcessKey('R', PKF_CONTROL), TRUE);
    seen = Listed().count("new-11") == 1;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(seen);
  harness.ui.Clear();
  EXPECT_EQ(panel().ProcessKey(VK_F7, PKF_SHIFT), TRUE) << "the key is the plugin's";
  EXPECT_TRUE(harness.ui.calls.empty());
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Another client expunges the first message after the panel listed the folder, and
// the panel's session learns of it (as a keep-alive NOOP would): every later number
// of the listing now names the next message on the server.
TEST_F(PanelImapTest, ListingGoneStaleNeitherDownloadsNorDeletesTheWrongMessage) {
  ASSERT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
  const std::string koi8_name = NameOf("koi8-2");
  const std::string utf8_name = NameOf("utf8-3");
  {
    IMAP other(false, "", 0);
    ASSERT_EQ(other.Connect("127.0.0.1", RealServerBench::dovecot().imap_port()), 0);
    ASSERT_EQ(other.Login(user_.c_str(), "pw"), 0);
    ASSERT_EQ(other.Select("INBOX"), 0);
    ASSERT_EQ(other.UidStore(Uid("plain-1").c_str()), 0) << other.LastError();
    ASSERT_EQ(other.Expunge(), 0);
    EXPECT_EQ(other.Logout(), 0);
  }
  ASSERT_EQ(Corvane::FromHandle(panel().handle())->Imap->Noop(), 0);

  // Moving the listed koi8-2 would fetch utf8-3 under its number: refused, nothing deleted.
  EXPECT_EQ(Copy({"koi8-2"}, out.path(), true), 0);
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(267)});
  EXPECT_FALSE(FileExists(out.File(koi8_name)));
  EXPECT_EQ(InFolder("INBOX"), Without(kInbox, {"plain-1"}));

  // Moving between folders goes by unique identifier: exactly the listed message moves.
  harness.ui.Clear();
  panel().ClearSelection();
  panel().SetCurrent(utf8_name);
  AnswerInput("Archive");
  EXPECT_EQ(panel().ProcessKey(VK_F6, PKF_SHIFT), TRUE);
  EXPECT_TRUE(harness.ui.Errors().empty()) << Errors();
  EXPECT_EQ(InFolder("INBOX"), Without(kInbox, {"plain-1", "utf8-3"}));
  EXPECT_EQ(InFolder("Archive"), (std::set<std::string>{"archive-7", "archive-8", "utf8-3"}));

  // After Ctrl+R the listing is right again and the move goes through.
  harness.ui.Clear();
  EXPECT_EQ(panel().ProcessKey('R', PKF_CONTROL), TRUE);
  const std::string relisted = NameOf("koi8-2");
  ASSERT_EQ(Copy({"koi8-2"}, out.path(), true), 1) << Errors();
  EXPECT_TRUE(ReadFile(out.File(relisted)) == Seed("koi8-2").content);
  EXPECT_EQ(InFolder("INBOX"), Without(kInbox, {"plain-1", "utf8-3", "koi8-2"}));
}

}  // namespace
}  // namespace corvane
