// POP3 downloads and listings through the panel against the scripted peer: a message
// is saved and deleted only when all the bytes LIST announced arrived and nothing
// stray came with them; counts no listing can hold are refused once, and a link under
// a file's name is never written through.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/panel/flush_behind.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/panel/panel_test_support.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::FileExists;
using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::ScriptedPeer;
using corvane_test::TempDir;
using corvane_test::WriteFile;
using testing::IsEmpty;

// Items of the copy dialog.
enum { kDestinationEdit = 3, kCopyButton = 6 };

class Pop3DownloadTest : public testing::Test {
 protected:
  Pop3DownloadTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 5;
  }
  ~Pop3DownloadTest() override { Timeout = kDefaultTimeout; }

  // Login and a listing of one message of `size` bytes.
  static ScriptedPeer& ScriptListing(ScriptedPeer& peer, const std::string& size) {
    return peer.Send("+OK ready\r\n")
        .Expect("USER user\r\n")
        .Send("+OK\r\n")
        .Expect("PASS secret\r\n")
        .Send("+OK\r\n")
        .Expect("STAT\r\n")
        .Send("+OK 1 " + size + "\r\n")
        .Expect("LIST\r\n")
        .Send("+OK\r\n1 " + size + "\r\n.\r\n")
        .Expect("CAPA\r\n")
        .Send("+OK\r\nTOP\r\nUIDL\r\n.\r\n")
        .Expect("TOP 1 0\r\n")
        .Send("+OK\r\nSubject: one\r\n\r\n.\r\n");
  }

  PluginHarness& harness() { return *harness_; }
  host::PluginPanel& panel() { return harness_->host.panel(); }
  // A fresh host and registry, as for a new run of the program.
  void Restart() {
    harness_.reset();
    harness_ = std::make_unique<PluginHarness>();
    Timeout = 5;  // the new host read the setting
  }

  void Enter(const ScriptedPeer& peer) {
    AddMailbox({.name = "Pop", .type = kMailboxPop3, .port = peer.port()});
    ASSERT_TRUE(panel().Open());
    ASSERT_EQ(panel().SetDirectory("Pop"), TRUE);
    for (int i = 0; i < panel().item_count(); ++i) {
      const std::string name = panel().item(i).FindData.cFileName;
      if (name != "..") name_ = name;
    }
  }

  // F5 or F6 on the only message, into `destination`.
  int CopyTheMessage(const std::string& destination, bool move) {
    harness().ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, kDestinationEdit, destination);
      return kCopyButton;
    });
    panel().ClearSelection();
    EXPECT_TRUE(panel().SetCurrent(name_));
    std::string dest = destination;
    return panel().GetFiles(move, &dest, 0, true);
  }

  std::unique_ptr<PluginHarness> harness_ = std::make_unique<PluginHarness>();
  std::string name_;  // of the message listed
};

TEST_F(Pop3DownloadTest, AMoveDeletesOnlyWhenAllTheAnnouncedBytesArrivedAlone) {
  struct Case {
    const char* name;
    const char* size;        // announced by STAT and LIST
    std::string retrieved;   // the reply to RETR 1
    bool saved;
    std::string error;       // shown once; empty for none
    bool in_step;            // the session goes on (and ends with QUIT)
  } cases[] = {
      {"whole", "6", "+OK\r\nbody\r\n.\r\n", true, "", true},
      {"short", "100", "+OK\r\nbody\r\n.\r\n", false,
       "Message 1 not saved, kept on the server: 6 of 100 bytes arrived.", true},
      {"a stray reply after it", "6", "+OK\r\nbody\r\n.\r\n+OK\r\n", false, harness().Msg(302), false},
      {"an unstuffed dot line ends it early", "17", "+OK\r\nbody\r\n.\r\nmore\r\n.\r\n", false,
       harness().Msg(302), false},
      // Servers that count line ends as single bytes announce less than arrives; the
      // announced content is all there.
      {"more than announced", "4", "+OK\r\nbody\r\n.\r\n", true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ScriptedPeer peer;
    ScriptListing(peer, c.size).Expect("RETR 1\r\n").Send(c.retrieved);
    if (c.saved) peer.Expect("DELE 1\r\n").Send("+OK\r\n").Expect("STAT\r\n").Send("+OK 0 0\r\n");
    if (c.in_step) peer.Expect("QUIT\r\n").Send("+OK\r\n");
    peer.Start();
    Enter(peer);
    TempDir folder;
    EXPECT_EQ(CopyTheMessage(folder.path() + "/", true), c.saved ? 1 : 0);
    EXPECT_EQ(FileExists(folder.File(name_)), c.saved);
    if (c.saved) {
      EXPECT_EQ(ReadFile(folder.File(name_)), "body\r\n");
    }
    std::vector<std::string> errors;
    if (!c.error.empty()) errors.push_back(c.error);
    EXPECT_EQ(harness().ui.Errors(), errors);
    panel().Close();
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(peer.received().find("DELE") != std::string::npos, c.saved) << peer.received();
  }
}

TEST_F(Pop3DownloadTest, OverwritingALinkAsksSoAndReplacesTheLinkNotItsTarget) {
  ScriptedPeer peer;
  ScriptListing(peer, "6").Expect("RETR 1\r\n").Send("+OK\r\nbody\r\n.\r\n");
  peer.Start();
  Enter(peer);
  TempDir folder, elsewhere;
  const std::string target = elsewhere.File("precious");
  WriteFile(target, "not to be touched");
  const std::string path = folder.File(name_);
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);

  harness().ui.AnswerMessage(0);  // overwrite
  EXPECT_EQ(CopyTheMessage(folder.path() + "/", false), 1);
  auto questions = harness().ui.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0]->texts,
            (std::vector<std::string>{harness().Msg(49), "The file " + path + " already exists.", harness().Msg(305),
                                      harness().Msg(50), harness().Msg(51), harness().Msg(52), harness().Msg(53),
                                      harness().Msg(54), harness().Msg(12)}));
  struct stat info;
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadFile(path), "body\r\n");
  EXPECT_EQ(ReadFile(target), "not to be touched");
  EXPECT_THAT(harness().ui.Errors(), IsEmpty());
}

// Overwriting is the user's choice, but only a whole message replaces the file: one
// that comes short leaves the old file as it was, and nothing beside it.
TEST_F(Pop3DownloadTest, AFailedOverwriteLeavesTheOldFile) {
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole" : "short");
    Restart();
    ScriptedPeer peer;
    ScriptListing(peer, whole ? "6" : "100").Expect("RETR 1\r\n").Send("+OK\r\nbody\r\n.\r\n");
    peer.Expect("QUIT\r\n").Send("+OK\r\n");
    peer.Start();
    Enter(peer);
    TempDir folder;
    const std::string path = folder.File(name_);
    WriteFile(path, "the message saved last week");
    harness().ui.AnswerMessage(0);  // overwrite
    EXPECT_EQ(CopyTheMessage(folder.path() + "/", false), whole ? 1 : 0);
    EXPECT_EQ(ReadFile(path), whole ? "body\r\n" : "the message saved last week");
    EXPECT_FALSE(FileExists(path + ".cvpart"));
    EXPECT_EQ(harness().ui.Errors().size(), whole ? 0u : 1u);
    panel().Close();
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

TEST_F(Pop3DownloadTest, ACountNoListingCanHoldIsRefusedOnce) {
  for (const char* count : {"2147483647", "4294967295", "-3"}) {
    SCOPED_TRACE(count);
    Restart();
    ScriptedPeer peer;
    peer.Send("+OK ready\r\n")
        .Expect("USER user\r\n")
        .Send("+OK\r\n")
        .Expect("PASS secret\r\n")
        .Send("+OK\r\n")
        .Expect("STAT\r\n")
        .Send(std::string("+OK ") + count + " 4000\r\n")
        .Expect("QUIT\r\n")
        .Send("+OK\r\n");
    peer.Start();
    Enter(peer);
    EXPECT_EQ(panel().item_count(), 1) << "only the parent entry";
    EXPECT_EQ(harness().ui.Errors(), std::vector<std::string>{std::string("The server announces ") + count +
                                                              " messages; a listing holds at most 1000000."});
    panel().Close();
    EXPECT_THAT(peer.Finish(), IsEmpty()) << "no LIST, and a QUIT at the end";
  }
}

int disk_error = 0;
int disk_flushes = 0;

int DiskFlush(int) {
  ++disk_flushes;
  errno = disk_error;
  return disk_error == 0 ? 0 : -1;
}

// Replaces the disk's flush of copies for one test.
struct FlushOfCopies {
  FlushOfCopies() {
    disk_error = 0;
    disk_flushes = 0;
    MessageCopyFlushes().UseFlush(DiskFlush);
  }
  ~FlushOfCopies() { MessageCopyFlushes().UseFlush(fdatasync); }
};

// A copy is done once its file is written, and flushed to disk behind it. A delete
// waits for that flush and, when it failed, deletes nothing: the user hears of it then,
// the file emptied. Told once, the next delete goes ahead.
TEST_F(Pop3DownloadTest, ADeleteWaitsForTheCopiesOwnFlushAndStopsAtAFailedOne) {
  FlushOfCopies flush_of_copies;
  for (int error : {0, EIO}) {
    SCOPED_TRACE(error);
    Restart();
    disk_error = error;
    ScriptedPeer peer;
    ScriptListing(peer, "6").Expect("RETR 1\r\n").Send("+OK\r\nbody\r\n.\r\n");
    peer.Expect("DELE 1\r\n").Send("+OK\r\n").Expect("STAT\r\n").Send("+OK 0 0\r\n");
    peer.Expect("QUIT\r\n").Send("+OK\r\n");
    peer.Start();
    Enter(peer);
    TempDir folder;
    const std::string path = folder.File(name_);
    EXPECT_EQ(CopyTheMessage(folder.path() + "/", false), 1);
    EXPECT_THAT(harness().ui.Errors(), IsEmpty());
    std::vector<std::string> errors;
    if (error != 0) {
      EXPECT_EQ(panel().DeleteFiles(), FALSE);
      errors.push_back(path + " could not be written to disk: Input/output error. The file is emptied. " +
                       harness().Msg(434));
      EXPECT_EQ(harness().ui.Errors(), errors);
      EXPECT_EQ(ReadFile(path), "");
    } else {
      EXPECT_EQ(ReadFile(path), "body\r\n");
    }
    harness().ui.AnswerMessage(0);  // delete
    EXPECT_TRUE(panel().SetCurrent(name_));
    EXPECT_EQ(panel().DeleteFiles(), TRUE);
    EXPECT_EQ(harness().ui.Errors(), errors);
    panel().Close();
    EXPECT_THAT(peer.Finish(), IsEmpty()) << "one DELE, after the question";
  }
}

// Which copies are flushed behind: one under a new name. The copy the host makes to
// show a message is removed after viewing, so it is never flushed; one over a file that
// was there waits for the disk itself, so that a failed flush cannot cost the old file.
TEST_F(Pop3DownloadTest, OnlyACopyUnderANewNameIsFlushedBehind) {
  FlushOfCopies flush_of_copies;
  struct Case {
    const char* what;
    int op_mode;
    bool file_there;
    int flushed_behind;
  } cases[] = {
      {"a new name", OPM_SILENT, false, 1},
      {"for viewing", OPM_SILENT | OPM_VIEW, false, 0},
      {"over a file", OPM_SILENT, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    disk_flushes = 0;
    ScriptedPeer peer;
    ScriptListing(peer, "6").Expect("RETR 1\r\n").Send("+OK\r\nbody\r\n.\r\n");
    peer.Expect("QUIT\r\n").Send("+OK\r\n");
    peer.Start();
    Enter(peer);
    TempDir folder;
    if (c.file_there) WriteFile(folder.File(name_), "saved before");
    std::string destination = folder.path();
    EXPECT_TRUE(panel().SetCurrent(name_));
    EXPECT_EQ(panel().GetFiles(false, &destination, c.op_mode, true), 1);
    // A copy for viewing is made readable; the others are the message as it came.
    EXPECT_NE(ReadFile(folder.File(name_)).find("body"), std::string::npos);
    if ((c.op_mode & OPM_VIEW) == 0) {
      EXPECT_EQ(ReadFile(folder.File(name_)), "body\r\n");
    }
    panel().Close();  // waits for the flushes behind
    EXPECT_EQ(disk_flushes, c.flushed_behind);
    EXPECT_THAT(peer.Finish(), IsEmpty());
  }
}

}  // namespace
}  // namespace corvane
