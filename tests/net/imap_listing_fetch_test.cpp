// The listing's fetch against a scripted server, byte for byte: the ranges asked for,
// answers out of order and split, literals inside them, an EXPUNGE and an EXISTS
// arriving in the middle, and an answer that breaks a limit failing cleanly.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/net/imap_listing_fetch.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ScriptedPeer;
using testing::IsEmpty;

const char* const kItems = "(UID RFC822.SIZE BODY.PEEK[HEADER.FIELDS (SUBJECT)])";

std::string Header(const std::string& subject) { return "Subject: " + subject + "\r\n\r\n"; }

std::string Answer(int number, int uid, int size, const std::string& subject) {
  const std::string header = Header(subject);
  return "* " + std::to_string(number) + " FETCH (UID " + std::to_string(uid) + " RFC822.SIZE " +
         std::to_string(size) + " BODY[HEADER.FIELDS (SUBJECT)] {" + std::to_string(header.size()) + "}\r\n" +
         header + ")\r\n";
}

class ImapListingFetchTest : public testing::Test {
 protected:
  ImapListingFetchTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 5;
  }
  ~ImapListingFetchTest() override { Timeout = kDefaultTimeout; }
  PluginHarness harness;
};

TEST_F(ImapListingFetchTest, AnswersFindTheirMessagesWhateverTheirOrder) {
  ScriptedPeer peer;
  peer.Send("* OK\r\n")
      .Expect("CVL1 FETCH 1:4 (UID RFC822.SIZE BODY.PEEK[HEADER.FIELDS (SUBJECT)])\r\n")
      // 4 before 1, message 2 split over two answers, a flag update for 3 unasked.
      .Send(Answer(4, 40, 400, "four") + Answer(1, 10, 100, "one") + "* 2 FETCH (UID 20)\r\n" +
            "* 3 FETCH (FLAGS (\\Seen))\r\n" + "* 2 FETCH (RFC822.SIZE 200)\r\n" + Answer(3, 30, 300, "three") +
            "CVL1 OK\r\n");
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
  MessageSlots slots(4);
  std::vector<long> progress;
  ASSERT_TRUE(FetchListing(&session, &slots, kItems, [&](long done) { progress.push_back(done); }));
  ASSERT_EQ(slots.size(), 4);
  const long uids[] = {10, 20, 30, 40};
  const int64_t sizes[] = {100, 200, 300, 400};
  for (long n = 1; n <= 4; ++n) {
    EXPECT_EQ(slots.at(n).uid, uids[n - 1]) << n;
    EXPECT_EQ(slots.at(n).size, sizes[n - 1]) << n;
  }
  EXPECT_EQ(slots.at(1).header, Header("one"));
  EXPECT_FALSE(slots.at(2).has_header);
  EXPECT_TRUE(slots.at(3).HasFlag("\\Seen"));
  EXPECT_EQ(slots.at(3).header, Header("three"));
  EXPECT_EQ(progress, std::vector<long>{4});
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// A folder larger than one range: an EXPUNGE in the first range moves the next one
// down, and an EXISTS adds messages that a further range fetches.
TEST_F(ImapListingFetchTest, RangesFollowExpungeAndExists) {
  const long total = kListingChunk + 2;
  std::string first;
  for (long n = 1; n <= kListingChunk; ++n) first += Answer(static_cast<int>(n), static_cast<int>(n * 10), 1, "m");
  // Message 2 goes away after its answer: 3 and up are one lower from here on.
  first += "* 2 EXPUNGE\r\n";
  const std::string range2 = std::to_string(kListingChunk) + ":" + std::to_string(total - 1);
  ScriptedPeer peer;
  peer.Send("* OK\r\n")
      .Expect("CVL1 FETCH 1:" + std::to_string(kListingChunk) + " " + kItems + "\r\n")
      .Send(first + "CVL1 OK\r\n")
      .Expect("CVL2 FETCH " + range2 + " " + kItems + "\r\n")
      .Send(Answer(static_cast<int>(kListingChunk), 5010, 1, "m") + "* " + std::to_string(total) +
            " EXISTS\r\n" + Answer(static_cast<int>(total - 1), 5020, 1, "m") + "CVL2 OK\r\n")
      // One message arrived: the folder holds `total` again, the last one unfetched.
      .Expect("CVL3 FETCH " + std::to_string(total) + ":" + std::to_string(total) + " " + kItems + "\r\n")
      .Send(Answer(static_cast<int>(total), 9999, 1, "last") + "CVL3 OK\r\n");
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
  MessageSlots slots(total);
  ASSERT_TRUE(FetchListing(&session, &slots, kItems, nullptr));
  ASSERT_EQ(slots.size(), total);
  EXPECT_EQ(slots.at(1).uid, 10);
  EXPECT_EQ(slots.at(2).uid, 30) << "the expunged message's slot is gone";
  EXPECT_EQ(slots.at(kListingChunk - 1).uid, kListingChunk * 10);
  EXPECT_EQ(slots.at(kListingChunk).uid, 5010);
  EXPECT_EQ(slots.at(total - 1).uid, 5020);
  EXPECT_EQ(slots.at(total).uid, 9999);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST_F(ImapListingFetchTest, AnAnswerBeyondTheLimitsFailsTheListingCleanly) {
  ScriptedPeer peer;
  peer.Send("* OK\r\n")
      .Expect(std::string("CVL1 FETCH 1:1 ") + kItems + "\r\n")
      .Send("* 1 FETCH (UID 1 X " + std::string(5000, '(') + std::string(5000, ')') + ")\r\nCVL1 OK\r\n")
      .Expect("CVL2 NOOP\r\n")
      .Send("CVL2 OK\r\n");
  peer.Start();
  IMAP session(false, "", 0);
  ASSERT_EQ(session.Connect("127.0.0.1", peer.port()), 0);
  MessageSlots slots(1);
  EXPECT_FALSE(FetchListing(&session, &slots, kItems, nullptr));
  EXPECT_TRUE(session.LastAnswerTooLarge());
  EXPECT_STREQ(session.LastError(), harness.Msg(340).c_str());
  EXPECT_EQ(slots.at(1).uid, 0);
  EXPECT_EQ(session.Noop(), 0) << "the answer was read to its end: the connection goes on";
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

}  // namespace
}  // namespace corvane
