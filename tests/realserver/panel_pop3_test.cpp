// A POP3 mailbox of a real Dovecot through the panel's entry points: messages copied
// out by number, by name pattern with numbering and with the message's date, byte for
// byte; moved and deleted only once their files are safe; deleted with and without
// questions and brought back with F7; Ctrl+R and Shift+F7 logging in anew; the
// overwrite questions; the quick view and its temporary files.
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_time.h"
#include "plugin/net/mail_client.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"
#include "tests/panel/panel_test_support.h"
#include "tests/support/interrupting_relay.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace corvane {
namespace {

using corvane_test::FileExists;
using corvane_test::MakeMessage;
using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::RealServerBench;
using corvane_test::SeedMessage;
using corvane_test::TempDir;
using corvane_test::WriteFile;
using host::UiCall;

auto* const bench = RealServerBench::Install();

// Items of the copy dialog.
enum { kDestinationEdit = 3, kAutoNumberBox = 5, kCopyButton = 6 };

std::vector<SeedMessage> Messages() {
  std::vector<SeedMessage> messages = corvane_test::StandardMessages(300000);
  // A line far longer than any limit of the protocol's lines.
  messages.push_back(MakeMessage("INBOX", "long-7", "One long line", "", std::string(3000, 'w') + "\r\nend\r\n"));
  std::vector<SeedMessage> inbox;
  for (const SeedMessage& message : messages) {
    if (message.folder == "INBOX") inbox.push_back(message);
  }
  return inbox;
}

class PanelPop3Test : public testing::Test {
 protected:
  PanelPop3Test() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 30;
    static std::atomic<int> users{0};
    user_ = "panelpop" + std::to_string(users++);
    seeds_ = Messages();
    RealServerBench::dovecot().AddUser(user_, "pw", seeds_);
    AddMailbox({.name = "Pop", .type = kMailboxPop3, .port = RealServerBench::dovecot().pop3_port(), .login = user_,
                .password = "pw"});
    EXPECT_TRUE(panel().Open());
    EXPECT_EQ(panel().SetDirectory("Pop"), TRUE) << Errors();
  }

  host::PluginPanel& panel() { return harness.host.panel(); }
  std::string Errors() {
    std::string all;
    for (const std::string& e : harness.ui.Errors()) all += e + "\n";
    return all;
  }

  // The panel's name of the seeded message with this Message-ID id ("dots-4").
  std::string NameOf(const std::string& id) {
    for (int i = 0; i < panel().item_count(); ++i) {
      if (panel().column(i, 3).find("<" + id + "@corvane.test>") != std::string::npos) {
        return panel().item(i).FindData.cFileName;
      }
    }
    return "<" + id + " not listed>";
  }
  const SeedMessage& Seed(const std::string& id) {
    for (const SeedMessage& seed : seeds_) {
      if (seed.message_id == "<" + id + "@corvane.test>") return seed;
    }
    throw std::runtime_error("no seed " + id);
  }
  // Message-IDs of the messages the server holds for the user, read by a session of
  // its own.
  std::set<std::string> OnServer() {
    MailClient client(0, "", 0);
    std::set<std::string> ids;
    if (!client.Login("127.0.0.1", user_.c_str(), "pw", RealServerBench::dovecot().pop3_port()) || !client.Stat() ||
        (client.Count > 0 && !client.List())) {
      ADD_FAILURE() << client.LastError();
      return ids;
    }
    for (int i = 0; i < client.Count; ++i) {
      client.Top(client.Numbers[i], 0);
      for (const SeedMessage& seed : seeds_) {
        if (std::string(client.MessageText()).find(seed.message_id) != std::string::npos) ids.insert(seed.message_id);
      }
    }
    EXPECT_EQ(client.Quit(), 1) << client.LastError();
    return ids;
  }
  std::set<std::string> AllIds() {
    std::set<std::string> ids;
    for (const SeedMessage& seed : seeds_) ids.insert(seed.message_id);
    return ids;
  }
  // Answers the copy dialog with a destination and the auto-numbering choice.
  void AnswerDestination(const std::string& destination, bool auto_number = false) {
    harness.ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, kDestinationEdit, destination);
      host::SetItemChecked(items, kAutoNumberBox, auto_number);
      return kCopyButton;
    });
  }
  int Copy(const std::vector<std::string>& ids, const std::string& destination, bool move = false,
           bool auto_number = false) {
    panel().ClearSelection();
    for (const std::string& id : ids) EXPECT_TRUE(panel().Select(NameOf(id))) << id;
    AnswerDestination(destination, auto_number);
    std::string dest = out.path();
    return panel().GetFiles(move, &dest);
  }

  PluginHarness harness;
  TempDir out;
  std::string user_;
  std::vector<SeedMessage> seeds_;
};

TEST_F(PanelPop3Test, CopiesByNumberByPatternAndWithTheMessageDate) {
  ASSERT_EQ(panel().item_count(), 1 + static_cast<int>(seeds_.size()));
  // By number: the item's own names, each file the stored message byte for byte.
  ASSERT_EQ(Copy({"dots-4", "koi8-2", "long-7", "big-6", "empty-5"}, out.path()), 1) << Errors();
  for (const char* id : {"dots-4", "koi8-2", "long-7", "big-6", "empty-5"}) {
    EXPECT_TRUE(ReadFile(out.File(NameOf(id))) == Seed(id).content) << id;
  }
  EXPECT_TRUE(harness.ui.Errors().empty());
  EXPECT_TRUE(harness.ui.screen().empty());
  const UiCall& dialog = *harness.ui.Calls(UiCall::kDialog).at(0);
  EXPECT_EQ(dialog.texts[kDestinationEdit], out.path() + "/") << "the host's folder, as a folder";

  // By name pattern, numbered until the name is free.
  UseNameFt = 1;
  CopyText(NameFormat, "%subj:11%");
  for (int copy = 0; copy < 2; ++copy) {
    ASSERT_EQ(Copy({"plain-1"}, out.path(), false, true), 1) << Errors();
  }
  EXPECT_TRUE(ReadFile(out.File("Plain ASCII.MSG")) == Seed("plain-1").content);
  EXPECT_TRUE(ReadFile(out.File("Plain ASCII1.MSG")) == Seed("plain-1").content);

  // Numbered on from the highest number in the folder, dated like the message.
  UseNameFt = 0;
  UseMessageDate = 1;
  WriteFile(out.File("00000041.MSG"), "older");
  ASSERT_EQ(Copy({"plain-1", "utf8-3"}, out.path(), false, true), 1) << Errors();
  EXPECT_TRUE(ReadFile(out.File("00000042.MSG")) == Seed("plain-1").content);
  EXPECT_TRUE(ReadFile(out.File("00000043.MSG")) == Seed("utf8-3").content);
  UseMessageDate = 0;
  const PluginPanelItem& listed = panel().item(panel().Find(NameOf("plain-1")));
  uint64_t date = (static_cast<uint64_t>(listed.FindData.ftLastWriteTime.dwHighDateTime) << 32) |
                  listed.FindData.ftLastWriteTime.dwLowDateTime;
  ASSERT_NE(date, 0u);
  time_t seconds;
  long nanoseconds;
  platform::UnixFromFileTime(date, &seconds, &nanoseconds);
  struct stat info;
  ASSERT_EQ(stat(out.File("00000042.MSG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, seconds);
  EXPECT_EQ(seconds, 1772435700) << "Mon, 2 Mar 2026 10:15:00 +0300 is 07:15:00 UTC on every machine";

  // Nothing was taken from the server.
  EXPECT_EQ(OnServer(), AllIds());
}

TEST_F(PanelPop3Test, MovedMessageGoesOnlyWhenItsFileIsSafe) {
  // A full disk: the message stays, and the user is told.
  harness.ui.AnswerMessage(0);  // overwrite /dev/full, which exists
  ASSERT_EQ(Copy({"koi8-2"}, "/dev/full", true), 0);
  struct stat device {};
  EXPECT_TRUE(lstat("/dev/full", &device) == 0 && S_ISCHR(device.st_mode)) << "a failed copy removes no device";
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(230)});
  EXPECT_TRUE(harness.ui.screen().empty());
  EXPECT_NE(panel().Find(NameOf("koi8-2")), -1);

  harness.ui.Clear();
  ASSERT_EQ(Copy({"dots-4"}, out.path(), true), 1) << Errors();
  std::string moved_name = NameOf("dots-4");
  EXPECT_EQ(moved_name, "<dots-4 not listed>") << "read again without it";
  EXPECT_TRUE(ReadFile(out.File("4.MSG")) == Seed("dots-4").content);
  EXPECT_EQ(panel().item_count(), static_cast<int>(seeds_.size()));

  ASSERT_EQ(panel().SetDirectory(".."), TRUE);
  std::set<std::string> expected = AllIds();
  expected.erase(Seed("dots-4").message_id);
  EXPECT_EQ(OnServer(), expected);
}

TEST_F(PanelPop3Test, DeleteAsksUnlessSilentAndF7BringsTheMessagesBack) {
  const int all = panel().item_count();
  panel().Select(NameOf("plain-1"));
  panel().Select(NameOf("big-6"));
  harness.ui.AnswerMessage(1);
  EXPECT_EQ(panel().DeleteFiles(), FALSE) << "cancelled";
  EXPECT_EQ(panel().item_count(), all);
  ASSERT_EQ(harness.ui.Questions().size(), 1u);
  EXPECT_EQ(harness.ui.Questions()[0]->texts,
            (std::vector<std::string>{harness.Msg(35), "Delete 2 message(s) from the server?", "", harness.Msg(37),
                                      harness.Msg(38)}));

  harness.ui.Clear();
  harness.ui.AnswerMessage(0);
  EXPECT_EQ(panel().DeleteFiles(), TRUE);
  EXPECT_EQ(panel().item_count(), all - 2);
  EXPECT_EQ(panel().ProcessKey(VK_F7, 0), TRUE);
  EXPECT_EQ(panel().item_count(), all) << "RSET took the marks back";

  harness.ui.Clear();
  panel().ClearSelection();
  panel().SetCurrent(NameOf("utf8-3"));
  EXPECT_EQ(panel().DeleteFiles(OPM_SILENT), TRUE);
  EXPECT_TRUE(harness.ui.Questions().empty());
  EXPECT_EQ(panel().item_count(), all - 1);
  EXPECT_EQ(OnServer(), AllIds()) << "marked only, until the session ends";

  // Ctrl+R logs in anew: the old session's QUIT removed the message.
  EXPECT_EQ(panel().ProcessKey('R', PKF_CONTROL), TRUE);
  EXPECT_TRUE(harness.ui.Errors().empty()) << Errors();
  EXPECT_EQ(panel().item_count(), all - 1);
  std::set<std::string> expected = AllIds();
  expected.erase(Seed("utf8-3").message_id);
  EXPECT_EQ(OnServer(), expected);

  // Shift+F7 does the same.
  panel().SetCurrent(NameOf("empty-5"));
  EXPECT_EQ(panel().DeleteFiles(OPM_SILENT), TRUE);
  EXPECT_EQ(panel().ProcessKey(VK_F7, PKF_SHIFT), TRUE);
  expected.erase(Seed("empty-5").message_id);
  EXPECT_EQ(OnServer(), expected);
  EXPECT_EQ(panel().item_count(), all - 2);
  EXPECT_TRUE(harness.ui.screen().empty());
}

// The break key cuts a download in the middle of RETR; what the server still sends
// could never be told from the next reply, so the session is not used again. The next
// listing logs in anew on its own, without an error box and without Ctrl+R.
TEST_F(PanelPop3Test, BreakInTheMiddleLeavesANewSessionForTheNextAction) {
  corvane_test::InterruptingRelay relay(RealServerBench::dovecot().pop3_port());
  AddMailbox({.name = "Relayed", .type = kMailboxPop3, .port = relay.port(), .login = user_, .password = "pw"});
  Timeout = 3600;  // only the break key can end the stalled transfer
  panel().Close();  // the mailboxes are read when the panel opens
  ASSERT_TRUE(panel().Open());
  ASSERT_EQ(panel().SetDirectory("Relayed"), TRUE) << Errors();
  const int all = panel().item_count();

  relay.HoldAfter(100000);
  std::thread breaker([&] {
    if (relay.WaitInterrupted(20000)) panel().ProcessEvent(FE_BREAK, nullptr);
  });
  EXPECT_EQ(Copy({"big-6"}, out.path()), 0);
  breaker.join();
  EXPECT_TRUE(harness.ui.Errors().empty()) << Errors();
  EXPECT_FALSE(FileExists(out.File(NameOf("big-6"))));

  relay.Pass();
  harness.ui.Clear();
  ASSERT_TRUE(panel().Read());
  EXPECT_TRUE(harness.ui.Errors().empty()) << Errors();
  EXPECT_EQ(panel().item_count(), all);
  ASSERT_EQ(Copy({"plain-1"}, out.path()), 1) << Errors();
  EXPECT_TRUE(ReadFile(out.File(NameOf("plain-1"))) == Seed("plain-1").content);
  EXPECT_EQ(OnServer(), AllIds());
}

TEST_F(PanelPop3Test, OverwriteQuestionsAndSilentMode) {
  const std::string first = NameOf("plain-1");
  const std::string second = NameOf("koi8-2");
  WriteFile(out.File(first), "mine");
  WriteFile(out.File(second), "mine too");

  harness.ui.AnswerMessage(2);  // skip
  harness.ui.AnswerMessage(0);  // overwrite
  ASSERT_EQ(Copy({"plain-1", "koi8-2"}, out.path()), 1) << Errors();
  auto questions = harness.ui.Questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0]->flags, static_cast<uint32_t>(FMSG_WARNING));
  EXPECT_EQ(questions[0]->texts,
            (std::vector<std::string>{harness.Msg(49), "The file " + out.File(first) + " already exists.",
                                      harness.Msg(50), harness.Msg(51), harness.Msg(52), harness.Msg(53),
                                      harness.Msg(54), harness.Msg(12)}));
  EXPECT_EQ(ReadFile(out.File(first)), "mine");
  EXPECT_TRUE(ReadFile(out.File(second)) == Seed("koi8-2").content);

  harness.ui.Clear();
  harness.ui.AnswerMessage(4);
  EXPECT_EQ(Copy({"plain-1", "koi8-2"}, out.path()), -1) << "cancel";
  EXPECT_EQ(ReadFile(out.File(first)), "mine");

  harness.ui.Clear();
  harness.ui.AnswerMessage(1);  // overwrite all
  ASSERT_EQ(Copy({"plain-1", "koi8-2"}, out.path()), 1);
  EXPECT_EQ(harness.ui.Questions().size(), 1u);
  EXPECT_TRUE(ReadFile(out.File(first)) == Seed("plain-1").content);

  // Silent: no dialog, no question, the destination as the host gave it.
  harness.ui.Clear();
  WriteFile(out.File(first), "mine");
  panel().ClearSelection();
  panel().SetCurrent(first);
  std::string dest = out.path();
  EXPECT_EQ(panel().GetFiles(false, &dest, OPM_SILENT), 1);
  EXPECT_TRUE(harness.ui.Questions().empty());
  EXPECT_TRUE(harness.ui.Calls(UiCall::kDialog).empty());
  EXPECT_TRUE(ReadFile(out.File(first)) == Seed("plain-1").content);
}

// A viewer that cannot open its file.
std::string g_refused_path;
bool g_refused_file_existed = false;
int RefusingViewer(const char* file, const char*, int, int, int, int, uint32_t) {
  g_refused_path = file;
  g_refused_file_existed = FileExists(file);
  return 0;
}

TEST_F(PanelPop3Test, QuickViewShowsTheBeginningAndRemovesItsFile) {
  QuickViewLines = 2;
  const SeedMessage& big = Seed("big-6");
  const size_t header_end = big.content.find("\r\n\r\n") + 4;
  size_t two_lines = header_end;
  for (int line = 0; line < 2; ++line) two_lines = big.content.find("\r\n", two_lines) + 2;

  panel().SetCurrent(NameOf("big-6"));
  for (int key : {VK_F3, VK_F2}) {
    harness.ui.Clear();
    EXPECT_EQ(panel().ProcessKey(key, PKF_SHIFT), TRUE);
    auto shown = harness.ui.Calls(key == VK_F3 ? UiCall::kViewer : UiCall::kEditor);
    ASSERT_EQ(shown.size(), 1u);
    const std::string path = shown[0]->texts[0];
    // The viewer gets the reading, then the raw beginning after a form-feed line; the
    // editor the raw beginning alone.
    const std::string raw = big.content.substr(0, two_lines);
    const std::string& content = shown[0]->file_content;
    if (key == VK_F3) {
      const std::string tail = "\f\n" + raw;
      EXPECT_TRUE(content.size() > tail.size() &&
                  content.compare(content.size() - tail.size(), tail.size(), tail) == 0);
    } else {
      EXPECT_TRUE(content == raw);
    }
    EXPECT_NE(path.find("/cvl"), std::string::npos) << path;
    EXPECT_FALSE(FileExists(path)) << "removed when the viewer closed";
  }

  // A viewer that fails to open leaves no file behind either.
  auto host_viewer = Startup.Viewer;
  Startup.Viewer = RefusingViewer;
  EXPECT_EQ(panel().ProcessKey(VK_F3, PKF_SHIFT), TRUE);
  Startup.Viewer = host_viewer;
  EXPECT_TRUE(g_refused_file_existed);
  EXPECT_FALSE(FileExists(g_refused_path));

  // On "..": nothing.
  harness.ui.Clear();
  panel().SetCurrent(0);
  EXPECT_EQ(panel().ProcessKey(VK_F3, PKF_SHIFT), TRUE);
  EXPECT_TRUE(harness.ui.calls.empty());
}

}  // namespace
}  // namespace corvane
