// The panel's listings against a real Dovecot: a POP3 mailbox of fifty messages with
// their sender, date, subject and size, served again from the cache without a word
// to the server; the IMAP4 folder list of two patterns with its counts; a folder's
// messages with their unique identifiers.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/file_time.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/panel/panel_test_support.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"
#include "tests/support/recording_relay.h"
#include "tests/support/scoped_time_zone.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::RealServerBench;
using corvane_test::RecordingRelay;
using corvane_test::SeedMessage;

auto* const bench = RealServerBench::Install();

std::string Base64Word(const char* charset, const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned a = static_cast<unsigned char>(bytes[i]);
    unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    unsigned c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    out += kAlphabet[a >> 2];
    out += kAlphabet[((a & 3) << 4) | (b >> 4)];
    out += i + 1 < bytes.size() ? kAlphabet[((b & 15) << 2) | (c >> 6)] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[c & 63] : '=';
  }
  return std::string("=?") + charset + "?B?" + out + "?=";
}

// A message with its own sender, date and subject, and what the panel must show for it.
struct Listed {
  SeedMessage seed;
  std::string sender, date, subject;  // in the console code page
  int day;
};

Listed Message(int i) {
  Listed m;
  m.day = 1 + i % 28;
  m.date = "Tue, " + std::to_string(m.day) + " Mar 2026 08:05:09 +0100";
  std::string from = "Person " + std::to_string(i) + " <p" + std::to_string(i) + "@corvane.test>";
  std::string subject = "Message number " + std::to_string(i);
  std::string extra;
  m.sender = from;
  m.subject = subject;
  if (i % 10 == 1) {  // a koi8-r encoded word
    const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";  // "Привет"
    subject = Base64Word("koi8-r", koi8) + " " + std::to_string(i);
    m.subject = platform::Utf8ToConsole("Привет") + " " + std::to_string(i);
  } else if (i % 10 == 2) {  // raw koi8-r bytes declared by the Content-Type
    subject = "\xE4\xC5\xCC\xCF " + std::to_string(i);  // "Дело"
    extra = "Content-Type: text/plain; charset=\"koi8-r\"\r\n";
    m.subject = platform::Utf8ToConsole("Дело") + " " + std::to_string(i);
  } else if (i % 10 == 3) {  // an encoded word in utf-8, which no table converts
    subject = Base64Word("utf-8", "caf\xC3\xA9");
    m.subject = "caf\xC3\xA9";
  }
  m.seed.folder = "INBOX";
  m.seed.message_id = "<list-" + std::to_string(i) + "@corvane.test>";
  m.seed.content = "From: " + from + "\r\nTo: Reader <reader@corvane.test>\r\nDate: " + m.date +
                   "\r\nSubject: " + subject + "\r\nMessage-ID: " + m.seed.message_id + "\r\n" + extra +
                   "\r\nBody of message " + std::to_string(i) + "\r\n" + std::string(i * 10, 'x') + "\r\n";
  return m;
}

using corvane_test::ScopedTimeZone;

uint64_t FileTimeOf(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

size_t FromClient(const RecordingRelay& relay) {
  size_t count = 0;
  for (const auto& event : relay.events()) count += event.kind == RecordingRelay::Event::kFromClient ? 1 : 0;
  return count;
}

class PanelListingTest : public testing::Test {
 protected:
  PanelListingTest() { corvane_test::UsePrivateLockFolder(); }
  host::PluginPanel& panel() { return harness.host.panel(); }
  std::string Errors() {
    std::string all;
    for (const std::string& e : harness.ui.Errors()) all += e + "\n";
    return all;
  }
  PluginHarness harness;
};

TEST_F(PanelListingTest, Pop3MailboxListsEveryMessageAndServesTheCacheAfterwards) {
  std::vector<Listed> messages;
  std::vector<SeedMessage> seeds;
  for (int i = 1; i <= 50; ++i) {
    messages.push_back(Message(i));
    seeds.push_back(messages.back().seed);
  }
  RealServerBench::dovecot().AddUser("listing", "pw", seeds);
  ScopedTimeZone india("IST-5:30");
  RecordingRelay relay(RealServerBench::dovecot().pop3_port());
  AddMailbox({.name = "Pop", .type = kMailboxPop3, .port = relay.port(), .login = "listing", .password = "pw"});
  ASSERT_TRUE(panel().Open());
  ASSERT_EQ(panel().SetDirectory("Pop"), TRUE) << Errors();

  ASSERT_EQ(panel().item_count(), 51) << Errors();  // ".." and fifty messages
  EXPECT_EQ(panel().view_mode(), 1);
  std::set<std::string> seen;
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // 1 March 2026 is a Sunday
  for (int index = 1; index < panel().item_count(); ++index) {
    const std::string header = panel().column(index, 3);
    const Listed* m = nullptr;
    for (const Listed& candidate : messages) {
      if (header.find(candidate.seed.message_id) != std::string::npos) m = &candidate;
    }
    ASSERT_NE(m, nullptr) << "item " << index << " has no known header";
    seen.insert(m->seed.message_id);
    const PluginPanelItem& item = panel().item(index);
    EXPECT_EQ(item.FindData.nFileSizeLow, m->seed.content.size());
    EXPECT_EQ(panel().column(index, 0), m->sender);
    // 08:05:09 +0100 on this machine's clock, at +0530.
    EXPECT_EQ(panel().column(index, 1),
              std::string(kWeekdays[(m->day - 1) % 7]) + ", " + std::to_string(m->day) + " Mar 2026 12:35:09 +0530");
    EXPECT_EQ(panel().column(index, 2), m->subject) << m->seed.message_id;
    uint64_t expected = 0;
    ASSERT_TRUE(platform::UtcTimeToFileTime(2026, 3, m->day, 7, 5, 9, 0, &expected));
    EXPECT_EQ(FileTimeOf(item.FindData.ftLastWriteTime), expected);
    EXPECT_EQ(FileTimeOf(item.FindData.ftCreationTime), expected);
    char name[CORVANE_MAX_PATH];
    FormatText(name, sizeof(name), "%ld.MSG", LeadingNumber(item.FindData.cFileName));
    EXPECT_STREQ(item.FindData.cFileName, name);
  }
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_TRUE(harness.ui.screen().empty());
  // F7 takes deletions back and Shift+F7 reconnects: both offered in a POP3 mailbox.
  EXPECT_EQ(panel().description().key_bar[0][6], harness.Msg(39));
  EXPECT_EQ(panel().description().key_bar[3][6], harness.Msg(105));

  // The host reads the panel again: served from the cache, nothing sent.
  const size_t commands = FromClient(relay);
  harness.ui.Clear();
  ASSERT_TRUE(panel().Read());
  EXPECT_EQ(panel().item_count(), 51);
  EXPECT_EQ(FromClient(relay), commands);
  ASSERT_EQ(harness.ui.StatusBoxes().size(), 1u);
  EXPECT_EQ(harness.ui.StatusBoxes()[0]->texts.at(1), harness.Msg(212));

  // Ctrl+R asks the server again.
  EXPECT_EQ(panel().ProcessKey('R', PKF_CONTROL), TRUE);
  EXPECT_GT(FromClient(relay), commands);
  EXPECT_EQ(panel().item_count(), 51);
}

TEST_F(PanelListingTest, ImapFolderListOfTwoPatternsWithItsCounts) {
  std::vector<SeedMessage> seeds = corvane_test::StandardMessages(20000);
  seeds.push_back(corvane_test::MakeMessage("Sent.2025", "nested-sent", "Nested", "", "deep\r\n"));
  RealServerBench::dovecot().AddUser("folders", "pw", seeds);
  RecordingRelay relay(RealServerBench::dovecot().imap_port());
  AddMailbox({.name = "Imap", .type = kMailboxImap4, .port = relay.port(), .login = "folders", .password = "pw"});
  CopyText(IMAP_Inbox, "\"INBOX\";;\"Sent*\"");
  ASSERT_TRUE(panel().Open());
  ASSERT_EQ(panel().SetDirectory("Imap"), TRUE) << Errors();
  // Dovecot offers LIST-STATUS: the counts come with the lists, no STATUS goes out.
  std::string commands;
  for (const auto& event : relay.events()) {
    if (event.kind == RecordingRelay::Event::kFromClient) commands += event.bytes;
  }
  EXPECT_THAT(commands, testing::HasSubstr(" LIST \"\" \"Sent*\" RETURN (STATUS (MESSAGES RECENT UNSEEN))\r\n"));
  EXPECT_THAT(commands, testing::Not(testing::HasSubstr(" STATUS \"")));
  EXPECT_EQ(panel().view_mode(), 2);
  std::vector<std::string> names;
  for (int i = 1; i < panel().item_count(); ++i) names.push_back(panel().item(i).FindData.cFileName);
  // The inbox's pattern first, then the folders of the second in the server's order.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "INBOX");
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"INBOX", "Sent", "Sent Items", "Sent.2025"}));
  // "Sent" only holds "Sent.2025": it cannot be selected and has no counts.
  EXPECT_EQ(Column(panel(), "Sent", 0), "\xFA" "N");
  EXPECT_EQ(Column(panel(), "Sent", 1), "?");
  EXPECT_EQ(Column(panel(), "Sent.2025", 1), "1");
  const std::string dots = "\xFA\xFA";
  struct Expected {
    const char* folder;
    const char* messages;
    const char* unseen;
  } expected[] = {{"INBOX", "6", "6"}, {"Sent Items", "2", "2"}};
  for (const Expected& e : expected) {
    EXPECT_EQ(Column(panel(), e.folder, 0), dots) << e.folder;
    EXPECT_EQ(Column(panel(), e.folder, 1), e.messages) << e.folder;
    EXPECT_EQ(Column(panel(), e.folder, 3), e.unseen) << e.folder;
    EXPECT_EQ(panel().item(panel().Find(e.folder)).FindData.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  }
  // The key bar of the folder list hides what does nothing there.
  EXPECT_EQ(panel().description().key_bar[0][4], "");
  EXPECT_EQ(panel().description().key_bar[3][0], harness.Msg(172));

  // Into a folder with a space in its name: its messages with their identifiers.
  ASSERT_EQ(panel().SetDirectory("Sent Items"), TRUE) << Errors();
  EXPECT_EQ(panel().description().cur_dir, "Sent Items");
  EXPECT_EQ(panel().description().title, " Sent Items ");
  ASSERT_EQ(panel().item_count(), 3);
  std::set<std::string> uids;
  for (int i = 1; i < panel().item_count(); ++i) {
    EXPECT_EQ(panel().column(i, 0), "Sender <sender@corvane.test>");
    EXPECT_NE(panel().column(i, 3), "0");
    uids.insert(panel().column(i, 3));
    const SeedMessage* seed = corvane_test::FindByMessageId(seeds, panel().column(i, 4));
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(panel().item(i).FindData.nFileSizeLow, seed->content.size());
  }
  EXPECT_EQ(uids.size(), 2u);
  // Inside a folder F7 and Shift+F7 do nothing: their labels are hidden; the filter stays.
  EXPECT_EQ(panel().description().key_bar[0][6], "");
  EXPECT_EQ(panel().description().key_bar[3][6], "");
  EXPECT_EQ(panel().description().key_bar[2][5], harness.Msg(231));
  ASSERT_EQ(panel().SetDirectory(".."), TRUE) << Errors();
  EXPECT_EQ(panel().view_mode(), 2);
  EXPECT_EQ(panel().description().cur_dir, "Imap");
  CopyText(IMAP_Inbox, kDefaultImapInbox);
}

}  // namespace
}  // namespace corvane
