// The POP3 session against a real Dovecot: login (also with a password that holds a
// space), STAT, LIST, TOP 0 and RETR of every seeded message byte for byte, DELE and
// RSET, a refused password, and the POP3 lock keeping the commands of two sessions,
// in one process or in two, from ever overlapping.
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/net/mail_client.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"
#include "tests/support/recording_relay.h"

namespace corvane {
namespace {

using corvane_test::DovecotServer;
using corvane_test::RealServerBench;
using corvane_test::RecordingRelay;
using corvane_test::SeedMessage;
using corvane_test::Unstuff;

// Initialised at namespace scope, so Install runs during static initialisation and not inside any
// test body.
auto* const bench = RealServerBench::Install();

// POP3 shows only the inbox, so every count and size check in this file compares against this
// subset, kept in its seeded order.
std::vector<SeedMessage> Inbox(const std::vector<SeedMessage>& messages) {
  std::vector<SeedMessage> inbox;
  for (const SeedMessage& message : messages) {
    if (message.folder == "INBOX") inbox.push_back(message);
  }
  return inbox;
}

// Cuts the text just after its first blank line, which is what TOP with 0 body lines returns. For
// example, "A: 1\r\n\r\nbody" gives find 4, plus 4 is 8, so the result is "A: 1\r\n\r\n".
std::string HeaderBlock(const std::string& content) { return content.substr(0, content.find("\r\n\r\n") + 4); }

class Pop3RealServerTest : public testing::Test {
 protected:
  // The private lock folder is chosen before any client exists. Timeout is a shared setting, so 30
  // holds for every client this test creates.
  Pop3RealServerTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 30;
  }
  // The bench's Dovecot listener; every test here logs in against this port directly, or through a
  // relay that forwards to it.
  int port() { return RealServerBench::dovecot().pop3_port(); }

  // Later checks read what the plugin drew (ui.screen, StatusBoxes) and the expected error texts
  // (Msg) from this harness.
  corvane_test::PluginHarness harness;
};

TEST_F(Pop3RealServerTest, ListsAndReadsEverySeededMessageByteForByte) {
  // alice's mailbox as the bench seeded it: the generator is deterministic.
  const std::vector<SeedMessage> inbox = Inbox(corvane_test::StandardMessages());
  MailClient client(0, "", 0);
  ASSERT_EQ(client.Login("127.0.0.1", "alice", "secret", port()), 1) << client.LastError();
  ASSERT_EQ(client.Stat(), 1) << client.LastError();
  // STAT's count must equal the seeded inbox exactly, so no other messages may exist in alice's
  // mailbox.
  ASSERT_EQ(client.Count, static_cast<int>(inbox.size()));
  uint32_t total = 0;
  for (const SeedMessage& message : inbox) total += static_cast<uint32_t>(message.content.size());
  // TotalSize is compared to the raw seeded byte counts, so the server must report each message at
  // its stored size.
  EXPECT_EQ(client.TotalSize, total);
  ASSERT_EQ(client.List(), 1) << client.LastError();
  // Collects the Message-ID of each listed message; at the end its size shows that every inbox
  // message was matched, none twice.
  std::set<std::string> seen;
  for (int i = 0; i < client.Count; ++i) {
    // Numbers[i] and Sizes[i] come from the LIST above and are indexed together.
    ASSERT_EQ(client.Top(client.Numbers[i], 0), 1) << client.LastError();
    const std::string header(client.MessageText(), client.MessageLength());
    // The seed is found by the Message-ID that appears in the header text, because the server's
    // numbering need not follow the seeding order.
    const SeedMessage* seed = corvane_test::FindByMessageId(inbox, header);
    ASSERT_NE(seed, nullptr) << header;
    seen.insert(seed->message_id);
    // Unstuff removes the POP3 dot-stuffing, so the header block can be compared to the seed byte
    // for byte.
    EXPECT_EQ(Unstuff(header), HeaderBlock(seed->content)) << seed->message_id;
    EXPECT_EQ(client.Sizes[i], static_cast<int>(seed->content.size())) << seed->message_id;
    // The progress window for all but the smallest: the big one shows it many times.
    ASSERT_EQ(client.Retrieve(client.Numbers[i], seed->content.size() > 1000 ? 0 : kRetrieveSilent), 1)
        << client.LastError();
    // Compared with == inside EXPECT_TRUE, so a mismatch prints only the Message-ID and not both
    // full texts.
    EXPECT_TRUE(Unstuff(std::string(client.MessageText(), client.MessageLength())) == seed->content)
        << seed->message_id;
  }
  EXPECT_EQ(seen.size(), inbox.size());
  EXPECT_EQ(client.Quit(), 1) << client.LastError();
  // Retrieving drew nothing on the screen; the non-silent retrievals of the larger messages must
  // have shown status boxes.
  EXPECT_TRUE(harness.ui.screen().empty());
  EXPECT_FALSE(harness.ui.StatusBoxes().empty());
}

TEST_F(Pop3RealServerTest, PasswordWithASpaceLogsIn) {
  MailClient client(0, "", 0);
  ASSERT_EQ(client.Login("127.0.0.1", "bob", "two words", port()), 1) << client.LastError();
  ASSERT_EQ(client.Stat(), 1);
  // bob's mailbox holds six messages as the bench seeded it.
  EXPECT_EQ(client.Count, 6);
  EXPECT_EQ(client.Quit(), 1);
}

TEST_F(Pop3RealServerTest, WrongPasswordIsRefusedWithItsMessage) {
  MailClient client(0, "", 0);
  EXPECT_EQ(client.Login("127.0.0.1", "alice", "not the password", port()), 0);
  // The refused login reports exactly the plugin's message 25, not the server's own text.
  EXPECT_STREQ(client.LastError(), harness.Msg(25).c_str());
  // After a failed login the client refuses further commands.
  EXPECT_EQ(client.Stat(), 0);
  // No penalty for the next login.
  MailClient again(0, "", 0);
  EXPECT_EQ(again.Login("127.0.0.1", "alice", "secret", port()), 1) << again.LastError();
  EXPECT_EQ(again.Quit(), 1);
}

// The position of the message with the Message-ID in a fresh listing; -1 when absent.
int FindListed(MailClient& client, const std::string& message_id) {
  // Expects a LIST on this session first, so that Count and Numbers are filled. A failing TOP also
  // gives -1.
  for (int i = 0; i < client.Count; ++i) {
    if (client.Top(client.Numbers[i], 0) != 1) return -1;
    // MessageText is read up to its first NUL here, which is enough to find a Message-ID in the
    // headers.
    if (std::string(client.MessageText()).find(message_id) != std::string::npos) return i;
  }
  return -1;
}

TEST_F(Pop3RealServerTest, ResetRestoresAndQuitCommitsADelete) {
  const std::vector<SeedMessage> messages = {
      corvane_test::MakeMessage("INBOX", "del-1", "one", "", "1\r\n"),
      corvane_test::MakeMessage("INBOX", "del-2", "two", "", "2\r\n"),
      corvane_test::MakeMessage("INBOX", "del-3", "three", "", "3\r\n"),
  };
  // A user of its own, so the deletes do not change alice's or bob's mailboxes that the other
  // tests count.
  RealServerBench::dovecot().AddUser("deleter", "pw", messages);
  // A failing ASSERT inside the lambda returns only from the lambda; the Count checks after each
  // call then fail the test.
  auto open = [&](MailClient& client) {
    ASSERT_EQ(client.Login("127.0.0.1", "deleter", "pw", port()), 1) << client.LastError();
    ASSERT_EQ(client.Stat(), 1);
    // LIST runs only when STAT reported messages.
    if (client.Count > 0) {
      ASSERT_EQ(client.List(), 1);
    }
  };
  {
    MailClient client(0, "", 0);
    open(client);
    ASSERT_EQ(client.Count, 3);
    // Looked up by Message-ID in each session, since message numbers are not tied to one message
    // across sessions.
    int victim = FindListed(client, messages[1].message_id);
    ASSERT_GE(victim, 0);
    EXPECT_EQ(client.Delete(client.Numbers[victim]), 1) << client.LastError();
    // RSET unmarks the delete, so the QUIT below commits nothing and the next session still sees
    // three messages.
    EXPECT_EQ(client.Reset(), 1) << client.LastError();
    EXPECT_EQ(client.Quit(), 1);
  }
  {
    MailClient client(0, "", 0);
    open(client);
    ASSERT_EQ(client.Count, 3);
    int victim = FindListed(client, messages[1].message_id);
    ASSERT_GE(victim, 0);
    EXPECT_EQ(client.Delete(client.Numbers[victim]), 1) << client.LastError();
    // A deleted message cannot be read any more in this session.
    EXPECT_EQ(client.Retrieve(client.Numbers[victim], kRetrieveSilent), 0);
    EXPECT_STREQ(client.LastError(), harness.Msg(31).c_str());
    // This QUIT commits the delete of the second message.
    EXPECT_EQ(client.Quit(), 1);
  }
  MailClient client(0, "", 0);
  open(client);
  // The third session proves the commit: two messages remain, the deleted one is absent and the
  // first is still present.
  EXPECT_EQ(client.Count, 2);
  EXPECT_EQ(FindListed(client, messages[1].message_id), -1);
  EXPECT_GE(FindListed(client, messages[0].message_id), 0);
  EXPECT_EQ(client.Quit(), 1);
  EXPECT_TRUE(harness.ui.screen().empty());
}

// ---- Two sessions never overlap ----

// A session's worth of commands through the relay; no GoogleTest macros, as it also
// runs in a child process. Gives an empty text or what went wrong.
std::string BusySession(int port, const std::string& user) {
  MailClient client(0, "", 0);
  if (client.Login("127.0.0.1", user.c_str(), "pw", port) != 1) return std::string("login: ") + client.LastError().c_str();
  // Four rounds of STAT, LIST, TOP and RETR over every message make the two sessions' command
  // streams long enough to interleave.
  for (int round = 0; round < 4; ++round) {
    if (client.Stat() != 1 || client.List() != 1) return std::string("listing: ") + client.LastError().c_str();
    for (int i = 0; i < client.Count; ++i) {
      if (client.Top(client.Numbers[i], 0) != 1) return std::string("TOP: ") + client.LastError().c_str();
      if (client.Retrieve(client.Numbers[i], kRetrieveSilent) != 1) return std::string("RETR: ") + client.LastError().c_str();
    }
  }
  if (client.Quit() != 1) return std::string("QUIT: ") + client.LastError().c_str();
  return "";
}

bool IsMultiLine(const std::string& command) {
  // The commands whose successful reply ends in a dot line. rfind(x, 0) == 0 tests for a prefix;
  // LIST counts only without an argument, since with one it gets a single-line reply.
  return command.rfind("RETR ", 0) == 0 || command.rfind("TOP ", 0) == 0 || command == "LIST\r\n";
}

// Replays the relay's record: from a command (or a new connection's greeting) to the
// end of its reply, no other connection may send or connect.
std::string FirstOverlap(const std::vector<RecordingRelay::Event>& events) {
  // The connection whose reply is still open, or -1 when none is awaited.
  int busy = -1;
  bool multi_line = false;
  std::string reply;
  for (size_t i = 0; i < events.size(); ++i) {
    const RecordingRelay::Event& e = events[i];
    // A greeting or a command starts an exchange. If one is still open, that is the overlap being
    // looked for.
    if (e.kind != RecordingRelay::Event::kFromServer) {
      if (busy != -1) {
        return "event " + std::to_string(i) + ": connection " + std::to_string(e.connection) + " went ahead while " +
               std::to_string(busy) + " waited for its reply to end";
      }
      busy = e.connection;
      // A greeting (kOpened) is always single-line, so only a client command can make the reply
      // multi-line.
      multi_line = e.kind == RecordingRelay::Event::kFromClient && IsMultiLine(e.bytes);
      reply.clear();
      continue;
    }
    // Server bytes on any connection but the awaited one, including bytes after a complete reply,
    // have no command to answer.
    if (e.connection != busy) return "event " + std::to_string(i) + ": a reply without a command";
    reply += e.bytes;
    bool complete = reply.find("\r\n") != std::string::npos;
    // An -ERR reply is a single line even for RETR or TOP. Otherwise the reply ends only with
    // CRLF.CRLF, checked on the whole accumulated text so that the terminator may span chunks:
    // "+OK\r\nab" plus "\r\n.\r\n" completes.
    if (multi_line && reply.rfind("-ERR", 0) != 0) {
      complete = reply.size() >= 5 && reply.compare(reply.size() - 5, 5, "\r\n.\r\n") == 0;
    }
    if (complete) busy = -1;
  }
  return "";
}

class Pop3LockTest : public Pop3RealServerTest {
 protected:
  void SetUp() override {
    // Static, so both users are added once per process, however many Pop3LockTest tests run in it.
    static bool added = false;
    if (!added) {
      for (const char* user : {"busy1", "busy2"}) {
        // 200 << 10 is 204800, the argument to StandardMessages for both busy users.
        RealServerBench::dovecot().AddUser(user, "pw", corvane_test::StandardMessages(200 << 10));
      }
      added = true;
    }
  }
};

TEST_F(Pop3LockTest, TwoSessionsInOneProcessNeverOverlap) {
  // Both sessions connect to relay.port(), so every byte either way is recorded with its
  // connection in one ordered event list.
  RecordingRelay relay(port());
  std::string first, second;
  std::thread other([&] { second = BusySession(relay.port(), "busy2"); });
  first = BusySession(relay.port(), "busy1");
  other.join();
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
  auto events = relay.events();
  // More than 200 events shows that the two sessions really exchanged many commands through the
  // relay.
  EXPECT_GT(events.size(), 200u);
  EXPECT_EQ(FirstOverlap(events), "");
}

TEST_F(Pop3LockTest, TwoSessionsInTwoProcessesNeverOverlap) {
  RecordingRelay relay(port());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child runs its session and reports only by exit code. _exit skips the child's exit
  // handlers, so GoogleTest's teardown does not run twice.
  if (child == 0) _exit(BusySession(relay.port(), "busy2").empty() ? 0 : 1);
  std::string first = BusySession(relay.port(), "busy1");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(first, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto events = relay.events();
  std::set<int> connections;
  for (const auto& e : events) connections.insert(e.connection);
  // Two connection ids show that both processes went through the relay.
  EXPECT_EQ(connections.size(), 2u);
  EXPECT_EQ(FirstOverlap(events), "");
}

TEST(Pop3OverlapCheckTest, SeesCommandsThatOverlap) {
  using Event = RecordingRelay::Event;
  // Connection 1 sends STAT while connection 0's RETR reply still lacks its dot line.
  std::vector<Event> overlapping = {{Event::kOpened, 0, ""},          {Event::kFromServer, 0, "+OK\r\n"},
                                    {Event::kFromClient, 0, "RETR 1\r\n"}, {Event::kFromServer, 0, "+OK\r\nab"},
                                    {Event::kFromClient, 1, "STAT\r\n"},   {Event::kFromServer, 0, "\r\n.\r\n"}};
  EXPECT_NE(FirstOverlap(overlapping), "");
  // Removing the STAT (index 4) leaves a record in which each reply ends before the next exchange
  // begins.
  overlapping.erase(overlapping.begin() + 4);
  EXPECT_EQ(FirstOverlap(overlapping), "");
}

}  // namespace
}  // namespace corvane
