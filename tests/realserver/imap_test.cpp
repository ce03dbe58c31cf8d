// The IMAP4 session against a real Dovecot: logins (also with passwords that hold a
// space or a double quote), folders listed, counted, created, renamed and deleted, the
// listing fetches, whole messages, previews and resumed ranges compared byte for byte
// with what was stored, copying, and deleting exactly the flagged message.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/net/imap.h"
#include "platform/code_page.h"
#include "plugin/net/imap_fetch_items.h"
#include "plugin/net/modified_utf7.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace corvane {
namespace {

using corvane_test::DovecotServer;
using corvane_test::FindByMessageId;
using corvane_test::MakeMessage;
using corvane_test::PluginHarness;
using corvane_test::RealServerBench;
using corvane_test::SeedMessage;
using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

// Installing at namespace scope runs during static initialisation, so the bench exists before any
// test starts. The fixture reaches the Dovecot server through RealServerBench::dovecot().
RealServerBench* const bench = RealServerBench::Install();

// The standard mailbox and a folder nested in Archive (Dovecot's separator is ".").
std::vector<SeedMessage> Mailbox() {
  // 3 << 20 is 3,145,728. MessagesFetchedCopiedAndDeleted needs one seeded message above 1 << 20
  // bytes whose body is longer than its resume offset of 1,234,567.
  std::vector<SeedMessage> messages = corvane_test::StandardMessages(3 << 20);
  // The folder name uses Dovecot's "." separator, so LIST must report it as "Archive.2023" beside
  // its parent "Archive".
  messages.push_back(MakeMessage("Archive.2023", "nested-11", "Nested", "", "deep\r\n"));
  return messages;
}

class ImapRealServerTest : public testing::Test {
 protected:
  // The shorter Timeout is a global, so the destructor puts kDefaultTimeout back and later tests
  // do not inherit 20.
  ImapRealServerTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 20;
  }
  ~ImapRealServerTest() override { Timeout = kDefaultTimeout; }

  static DovecotServer& dovecot() { return RealServerBench::dovecot(); }

  // A session logged in as the user; the test fails when it cannot be had.
  void Open(IMAP& session, const std::string& user, const std::string& password) {
    // ASSERT inside a void helper only returns from Open, so a caller whose login failed carries
    // on and its later expectations fail too.
    ASSERT_EQ(session.Connect("127.0.0.1", dovecot().imap_port()), 0) << session.LastError();
    ASSERT_EQ(session.Login(user.c_str(), password.c_str()), 0) << session.LastError();
    ASSERT_EQ(session.Capability(), 0) << session.LastError();
  }

  // The folder names a LIST gave.
  static std::set<std::string> ListedFolders(const std::vector<ListedMailbox>& listed) {
    std::set<std::string> names;
    for (const ListedMailbox& mailbox : listed) names.insert(mailbox.name);
    return names;
  }

  // Callers pass the pattern already quoted, and the reference "\"\"" is the empty quoted string.
  // EXPECT is used because a fatal assertion cannot sit in a function that returns a value.
  static std::set<std::string> ListFolders(IMAP& session, const char* pattern) {
    std::vector<ListedMailbox> listed;
    EXPECT_EQ(session.List("\"\"", pattern, &listed), 0) << session.LastError();
    return ListedFolders(listed);
  }

  // The number of the FETCH answer's item, as the typed answer holds it.
  static long ItemOf(IMAP& session, int number, const char* item) {
    // Every stored response is scanned, and only numbered FETCH answers whose first value is this
    // message number count. The -1 returned when none carries the item can never equal a real size
    // or UID, so the comparison fails.
    for (const ImapResponse& response : session.Responses()) {
      if (!response.IsNumbered("FETCH") || response.values[0].number != static_cast<uint64_t>(number)) continue;
      const ImapValue* value = FetchItem(response, item);
      if (value != nullptr && value->IsNumber()) return static_cast<long>(value->number);
    }
    return -1;
  }

  // The message count of a folder, by STATUS.
  static long Messages(IMAP& session, const char* folder) {
    MailboxCounts counts;
    // -1 stands for a failed STATUS, which no seeded count can equal.
    if (session.Status(folder, "(MESSAGES RECENT UNSEEN)", &counts) != 0) return -1;
    return counts.messages;
  }

  PluginHarness harness;
};

TEST_F(ImapRealServerTest, LoginsWithAwkwardPasswordsAndAWrongOne) {
  // The second password holds a space, double quotes and a trailing backslash, so Login must quote
  // and escape it for the server to accept it.
  dovecot().AddUser("imap-space", "two words", {});
  dovecot().AddUser("imap-quote", "say \"hi\"\\", {});
  for (const auto& [user, password] :
       std::vector<std::pair<std::string, std::string>>{{"imap-space", "two words"},
                                                        {"imap-quote", "say \"hi\"\\"}}) {
    // No log here; the wrong-password session below is built with true and a log path.
    IMAP session(false, "", 0);
    Open(session, user, password);
    EXPECT_EQ(session.Logout(), 0) << user;
  }

  const std::string log = harness.BesideModule("imap");
  {
    IMAP session(true, log.c_str(), 0);
    ASSERT_EQ(session.Connect("127.0.0.1", dovecot().imap_port()), 0);
    // "two" is a prefix of the real password, so the server must refuse it and the error must be
    // text 152.
    EXPECT_EQ(session.Login("imap-space", "two"), kImapNo);
    EXPECT_STREQ(session.LastError(), harness.Msg(152).c_str());
    EXPECT_EQ(session.Logout(), 0);
  }
  // The refused password must not be written to the log. Because "two" is also a substring of "two
  // words", neither password may appear there.
  EXPECT_THAT(corvane_test::ReadFile(log), Not(testing::HasSubstr("two")));
}

TEST_F(ImapRealServerTest, FoldersListedCountedAndManaged) {
  const std::vector<SeedMessage> messages = Mailbox();
  dovecot().AddUser("imap-folders", "pw", messages);
  IMAP session(false, "", 0);
  Open(session, "imap-folders", "pw");

  // The panel's two patterns: the inbox, then everything.
  EXPECT_EQ(ListFolders(session, "\"INBOX\""), std::set<std::string>{"INBOX"});
  const std::set<std::string> all = ListFolders(session, "\"*\"");
  EXPECT_THAT(all, IsSupersetOf({"INBOX", "Archive", "Sent Items", "Archive.2023"}));

  std::map<std::string, long> expected;
  // The expected count of each folder is the number of seeded messages naming it.
  for (const SeedMessage& message : messages) ++expected[message.folder];
  for (const auto& [folder, count] : expected) {
    EXPECT_EQ(Messages(session, folder.c_str()), count) << folder;
  }

  // The quotes in the name must be escaped for CREATE and RENAME to reach the same folder.
  ASSERT_EQ(session.Create("New \"Folder\""), 0) << session.LastError();
  ASSERT_EQ(session.Rename("New \"Folder\"", "Renamed Folder"), 0) << session.LastError();
  EXPECT_THAT(ListFolders(session, "\"*\""), Contains("Renamed Folder"));
  EXPECT_EQ(Messages(session, "Renamed Folder"), 0);
  ASSERT_EQ(session.DeleteFolder("Renamed Folder"), 0) << session.LastError();
  // Equality with the set taken before CREATE shows that neither the old nor the renamed folder
  // was left behind.
  EXPECT_EQ(ListFolders(session, "\"*\""), all);

  EXPECT_EQ(session.Select("No Such Folder"), kImapNo);
  // The error text is the command name followed by text 151.
  EXPECT_EQ(std::string(session.LastError()), "SELECT" + harness.Msg(151));
  EXPECT_EQ(session.Logout(), 0);
}

// Dovecot offers LIST-STATUS: one LIST brings every folder's counts, the same as a
// STATUS of each, found by the name also where it is written in modified UTF-7; a
// folder that only holds others gets none.
TEST_F(ImapRealServerTest, ListWithCountsGivesWhatStatusGives) {
  const std::vector<SeedMessage> messages = Mailbox();
  dovecot().AddUser("imap-list-status", "pw", messages);
  IMAP session(false, "", 0);
  Open(session, "imap-list-status", "pw");
  ASSERT_TRUE(session.ListStatusOffered());
  // Create takes the name in the console code page. LIST answers in modified UTF-7, so the
  // expected key is EncodeMailboxName of the same string.
  const std::string cyrillic = platform::Utf8ToConsole("Папка");
  ASSERT_EQ(session.Create(cyrillic.c_str()), 0) << session.LastError();
  // Creating "Lone.Child" makes "Lone" exist only as a parent that cannot be selected.
  ASSERT_EQ(session.Create("Lone.Child"), 0) << session.LastError();

  std::vector<ListedMailbox> listed;
  std::vector<MailboxCounts> counts;
  ASSERT_EQ(session.ListWithCounts("\"\"", "*", "(MESSAGES RECENT UNSEEN)", &listed, &counts), 0)
      << session.LastError();
  // The two vectors are parallel: counts[f] belongs to listed[f].
  ASSERT_EQ(listed.size(), counts.size());
  std::map<std::string, long> expected;
  for (const SeedMessage& message : messages) ++expected[message.folder];
  expected[EncodeMailboxName(cyrillic)] = 0;
  expected["Lone.Child"] = 0;
  std::set<std::string> counted;
  bool parent_listed = false;
  for (size_t f = 0; f < listed.size(); ++f) {
    const std::string& name = listed[f].name;
    if (name == "Lone") {
      parent_listed = true;
      // What the plain LIST calls \Noselect; the folder list shows both alike.
      EXPECT_TRUE(listed[f].HasFlag("\\NonExistent"));
      EXPECT_EQ(counts[f].messages, -1) << "a folder that cannot be selected has no counts";
      continue;
    }
    MailboxCounts status;
    // The listed name is wire form, so MailboxNameForDisplay turns it back into what Status takes
    // before comparing the two answers.
    ASSERT_EQ(session.Status(MailboxNameForDisplay(name).c_str(), "(MESSAGES RECENT UNSEEN)", &status), 0) << name;
    EXPECT_EQ(counts[f].messages, status.messages) << name;
    EXPECT_EQ(counts[f].recent, status.recent) << name;
    EXPECT_EQ(counts[f].unseen, status.unseen) << name;
    if (expected.count(name) != 0) {
      EXPECT_EQ(counts[f].messages, expected[name]) << name;
      counted.insert(name);
    }
  }
  EXPECT_TRUE(parent_listed);
  // Every expected folder, the new empty ones included, must have been met and matched.
  EXPECT_EQ(counted.size(), expected.size());
  EXPECT_EQ(session.Logout(), 0);
}

TEST_F(ImapRealServerTest, MessagesFetchedCopiedAndDeleted) {
  const std::vector<SeedMessage> messages = Mailbox();
  dovecot().AddUser("imap-messages", "pw", messages);
  IMAP session(false, "", 0);
  Open(session, "imap-messages", "pw");
  ASSERT_EQ(session.Select("INBOX"), 0);
  // Six is the INBOX total the seed produces. The whole test depends on it, down to the 5 after
  // one expunge.
  ASSERT_EQ(session.Exists, 6);

  // The listing: size, header and unique identifier of every message.
  std::map<int, const SeedMessage*> stored;
  std::map<int, std::string> uids;
  for (int n = 1; n <= session.Exists; ++n) {
    // Messages are identified by the Message-ID in their header, not by position, so no server
    // order is assumed. Responses()[0] is taken as the FETCH answer.
    ASSERT_EQ(session.Fetch(n, "RFC822.HEADER", 0, 0, nullptr), 0);
    ASSERT_FALSE(session.Responses().empty());
    const ImapValue* header = FetchItem(session.Responses()[0], "RFC822.HEADER");
    ASSERT_NE(header, nullptr) << n;
    const SeedMessage* message = FindByMessageId(messages, header->text.c_str());
    ASSERT_NE(message, nullptr) << n;
    stored[n] = message;
    ASSERT_EQ(session.Fetch(n, "RFC822.SIZE", 0, 0, nullptr), 0);
    // The size must match the seeded content byte for byte, CRLFs included.
    EXPECT_EQ(ItemOf(session, n, "RFC822.SIZE"), static_cast<long>(message->content.size()));
    ASSERT_EQ(session.Fetch(n, "UID", 0, 0, nullptr), 0);
    ASSERT_GT(ItemOf(session, n, "UID"), 0);
    // UIDs are kept as text because UidStore takes a string.
    uids[n] = std::to_string(ItemOf(session, n, "UID"));
  }

  // Every message whole, the big one among them; a preview; a resumed download.
  int big = 0;
  for (const auto& [n, message] : stored) {
    // Asking for exactly the stored size, the answer must be whole (Partial 0), with DataLength
    // bytes equal to the content.
    const char* data = session.FetchMessage(n, static_cast<int>(message->content.size()), "msg");
    ASSERT_NE(data, nullptr) << n << session.LastError();
    EXPECT_EQ(session.Partial, 0);
    ASSERT_EQ(std::string(data, session.DataLength), message->content) << n;
    // If several messages exceed 1 MiB, the last one met is used.
    if (message->content.size() > (1u << 20)) big = n;
  }
  ASSERT_NE(big, 0);
  EXPECT_TRUE(harness.ui.screen().empty());
  const std::string& content = stored[big]->content;
  // The body starts after the first blank line. For "A: b\r\n\r\nxyz", find returns 4 and body is
  // 8.
  const size_t body = content.find("\r\n\r\n") + 4;
  const std::string text = content.substr(body);

  const char* preview = session.FetchPreview(big, 300, nullptr);
  ASSERT_NE(preview, nullptr);
  // A preview of 300 is the full header plus the first 300 body bytes.
  EXPECT_EQ(std::string(preview, session.DataLength), content.substr(0, body + 300));

  const long offset = 1234567;
  // The offset counts from the start of the body, and the length asks for everything after it,
  // text.size() - 1,234,567 bytes.
  const char* rest = session.FetchRange(big, offset, static_cast<long>(text.size()) - offset, "rest");
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(session.Partial, 0);
  EXPECT_EQ(session.PartialSize, static_cast<int>(text.size() - offset));
  // The body must be rebuilt exactly from its first offset bytes plus what arrived. Inside
  // EXPECT_TRUE, a failure prints no megabyte-sized strings.
  EXPECT_TRUE(text.substr(0, offset) + std::string(rest, session.DataLength) == text);

  // Copy message 1 away, then delete message 2 by its identifier.
  ASSERT_EQ(session.Copy(1, "Archive"), 0) << session.LastError();
  const std::string deleted = stored[2]->message_id;
  // Flagging by UID, then expunging, removes only message 2. Afterwards sequence numbers shift, so
  // what remains is checked by Message-ID.
  ASSERT_EQ(session.UidStore(uids[2].c_str()), 0) << session.LastError();
  ASSERT_EQ(session.Expunge(), 0) << session.LastError();
  EXPECT_EQ(session.Exists, 5);
  std::set<std::string> left;
  for (int n = 1; n <= session.Exists; ++n) {
    ASSERT_EQ(session.Fetch(n, "RFC822.HEADER", 0, 0, nullptr), 0);
    ASSERT_FALSE(session.Responses().empty());
    const ImapValue* header = FetchItem(session.Responses()[0], "RFC822.HEADER");
    ASSERT_NE(header, nullptr) << n;
    const SeedMessage* message = FindByMessageId(messages, header->text.c_str());
    ASSERT_NE(message, nullptr);
    left.insert(message->message_id);
  }
  std::set<std::string> expected_left;
  for (const auto& [n, message] : stored) {
    if (message->message_id != deleted) expected_left.insert(message->message_id);
  }
  EXPECT_EQ(left, expected_left);

  ASSERT_EQ(session.CloseMailbox(), 0);
  // Three means Archive held two messages before the copy added one.
  EXPECT_EQ(Messages(session, "Archive"), 3);
  EXPECT_EQ(session.Logout(), 0);
}

}  // namespace
}  // namespace corvane
