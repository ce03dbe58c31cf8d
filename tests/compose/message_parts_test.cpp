// The small pieces of an outgoing message: recipient entries and their addresses,
// the Date value in any zone, the multipart boundary, file names in part headers and
// the record's release.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/compose/boundary.h"
#include "plugin/compose/date_header.h"
#include "plugin/compose/file_names.h"
#include "plugin/compose/outgoing_message.h"
#include "plugin/compose/recipients.h"
#include "plugin/shell/text.h"
#include "tests/support/outgoing_mail.h"

namespace corvane {
namespace {

// Each case pairs a list with the entries NextRecipientEntry gives for it. The call moves the
// cursor past one ";" at a time and returns false once the list is used up. So "a@x;" yields one
// entry, but ";" yields one empty entry, and "a@x;;b@y" keeps the empty middle one.
TEST(RecipientsTest, EntriesAreTheTextsBetweenSemicolonsWithATrailingEmptyOneSkipped) {
  struct Case {
    const char* list;
    std::vector<std::string> entries;
  } cases[] = {
      {"", {}},
      {"a@x", {"a@x"}},
      {"a@x;", {"a@x"}},
      {"a@x;b@y", {"a@x", "b@y"}},
      {"a@x; b@y", {"a@x", " b@y"}},  // not trimmed
      {"a@x;;b@y", {"a@x", "", "b@y"}},
      {";", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    const char* cursor = c.list;
    // Each entry is copied into a buffer of kMessageTextSize, the size of a message text field.
    char entry[kMessageTextSize];
    while (NextRecipientEntry(&cursor, entry, sizeof(entry))) got.push_back(entry);
    EXPECT_EQ(got, c.entries) << "\"" << c.list << "\"";
  }
}

// From the table: the text inside angle brackets is the address when both brackets are there and
// it holds the "@". An "@" inside a quoted display name does not count. Without brackets, the
// whole entry is the address if it has an "@". A 102-character entry (90 "x" plus "@example.org")
// comes back cut to its first 79 characters, and found stays true.
TEST(RecipientsTest, ExtractAddressTakesTheAngleBracketsOrTheWholeEntry) {
  const std::string long_local(90, 'x');
  struct Case {
    std::string entry;
    bool found;
    std::string address;
  } cases[] = {
      {"ann@example.org", true, "ann@example.org"},
      {"Ann Example <ann@example.org>", true, "ann@example.org"},
      {" bob@example.org", true, " bob@example.org"},  // a blank after ";" stays
      {"\"Doe, John @ home\" <john@example.org>", true, "john@example.org"},
      {"\"Doe, John @ home\" john", false, ""},  // no "@" after the display name
      {"Ann <ann@example.org", false, ""},
      {"Ann ann@example.org>", false, ""},
      {"x@y <ann.example.org>", false, ""},  // the first "@" is not inside the brackets
      {"no address here", false, ""},
      {"", false, ""},
      {long_local + "@example.org", true, (long_local + "@example.org").substr(0, 79)},
  };
  for (const Case& c : cases) {
    // The preset "junk" is never checked, because the buffer is compared only when the call
    // reports success.
    char address[kAddressSize] = "junk";
    EXPECT_EQ(ExtractAddress(c.entry.c_str(), address), c.found) << c.entry;
    if (c.found) {
      EXPECT_EQ(address, c.address) << c.entry;
    }
  }
}

// The bias is the number of minutes that gives UTC when added to local time, so the printed zone
// has the opposite sign. For example -180 gives +0300 (180 minutes = 3 hours), 300 gives -0500 and
// -345 gives +0545 (5*60+45). The day name follows the fourth field: 2 Tue, 4 Thu, 0 Sun, 6 Sat.
// The day of the month has no leading zero, and 999 in the last field does not round the seconds
// up.
TEST(DateHeaderTest, DayMonthAndZoneFromTheBias) {
  struct Case {
    platform::LocalTime time;
    int bias;
    const char* expected;
  } cases[] = {
      {{2002, 3, 5, 2, 9, 7, 3, 0}, -180, "Tue, 5 Mar 2002 09:07:03 +0300"},
      {{2026, 12, 31, 4, 23, 59, 59, 999}, 300, "Thu, 31 Dec 2026 23:59:59 -0500"},
      {{2026, 1, 4, 0, 0, 0, 0, 0}, 30, "Sun, 4 Jan 2026 00:00:00 -0030"},
      {{2026, 6, 13, 6, 12, 0, 0, 0}, 0, "Sat, 13 Jun 2026 12:00:00 +0000"},
      {{2026, 6, 13, 6, 12, 0, 0, 0}, -345, "Sat, 13 Jun 2026 12:00:00 +0545"},
  };
  for (const Case& c : cases) {
    char date[kDateSize];
    FormatDateOf(c.time, c.bias, date, sizeof(date));
    EXPECT_STREQ(date, c.expected);
  }
}

// Runs with TZ set to a POSIX zone and puts the machine's own back afterwards.
class ZoneTest : public testing::Test {
 protected:
  // Records whether TZ was set, and its value, before any case changes it.
  ZoneTest() {
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) saved_ = tz;
  }
  // Puts TZ back, or removes it if it was absent. tzset then makes the C library reread the zone,
  // so later tests see the machine's own zone.
  ~ZoneTest() override {
    if (had_tz_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  bool had_tz_ = false;
  std::string saved_;
};

// POSIX TZ strings give the offset west of UTC, so "MSK-3" is three hours east and must print
// +0300. "XYZ0:30" is half an hour west and prints -0030.
TEST_F(ZoneTest, FormatDateWritesTheZoneOfTheMachine) {
  struct Case {
    const char* tz;
    const char* zone;
  } cases[] = {{"MSK-3", "+0300"}, {"EST5", "-0500"}, {"XYZ0:30", "-0030"}, {"UTC0", "+0000"}, {"NPT-5:45", "+0545"}};
  for (const Case& c : cases) {
    // tzset after each setenv makes the C library's zone data follow the new TZ before FormatDate
    // runs.
    setenv("TZ", c.tz, 1);
    tzset();
    char date[kDateSize];
    FormatDate(date, sizeof(date));
    const std::string value = date;
    // The zone is the last five characters. The MaskDate check shows the whole value has the shape
    // the mail helpers replace with "<date>".
    EXPECT_EQ(value.substr(value.size() - 5), c.zone) << c.tz << ": " << value;
    EXPECT_EQ(corvane_test::MaskDate("Date: " + value + "\r\n"), "Date: <date>\r\n") << value;
  }
}

TEST(BoundaryTest, FourHexadecimalGroupsAfterTwoHyphensOfItsOwn) {
  // Three fresh records are tried, since the hexadecimal groups can differ from call to call.
  for (int i = 0; i < 3; ++i) {
    OutgoingMessage message;
    MakeBoundary(&message);
    const std::string boundary = message.Boundary;
    // 32 = the 13-character prefix, four 4-digit groups and three one-character separators.
    ASSERT_EQ(boundary.size(), 32u) << boundary;
    EXPECT_EQ(boundary.substr(0, 13), "--=_NextPart_");
    // Each group starts one past a separator: 13, then 18 after the "_" at 17, 23 after the "_" at
    // 22, and 28 after the "." at 27.
    for (size_t group : {13u, 18u, 23u, 28u}) {
      const std::string hex = boundary.substr(group, 4);
      EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << boundary;
      EXPECT_NE(hex, "FFFF") << "each number is taken modulo 65535";
    }
    EXPECT_EQ(boundary[17], '_');
    EXPECT_EQ(boundary[22], '_');
    EXPECT_EQ(boundary[27], '.');
  }
}

TEST(FileNamesTest, BaseNameAndTheQuotableFormOfAName) {
  // BaseName keeps what follows the last "/", so a path ending in "/" gives an empty name.
  EXPECT_STREQ(BaseName("/home/ann/report.txt"), "report.txt");
  EXPECT_STREQ(BaseName("report.txt"), "report.txt");
  EXPECT_STREQ(BaseName("dir/"), "");
  // QuotableFileName turns each quote, CR, LF, backslash and tab into "_". The "a\r\nBcc:" name
  // therefore stays on one line as "a__Bcc:". Blanks and high console bytes pass through
  // unchanged.
  struct Case {
    const char* name;
    const char* quotable;
  } cases[] = {
      {"report 2026.pdf", "report 2026.pdf"},
      {"say \"hi\".txt", "say _hi_.txt"},
      {"a\r\nBcc: x@y.txt", "a__Bcc: x@y.txt"},
      {"back\\slash", "back_slash"},
      {"tab\there", "tab_here"},
      {"\xA0\xE1\xAB.txt", "\xA0\xE1\xAB.txt"},  // console letters stay
  };
  for (const Case& c : cases) {
    char out[64];
    QuotableFileName(c.name, out, sizeof(out));
    EXPECT_STREQ(out, c.quotable) << c.name;
  }
}

// Release frees what the add calls stored and zeroes both counts and BodyStart, but To and Kind
// survive. Only ClearOutgoingMessage empties those.
TEST(OutgoingMessageTest, ReleaseFreesWhatABlockAddedAndResetsOnlyTheBodyStart) {
  OutgoingMessage message;
  CopyText(message.To, "a@x");
  message.Kind = kKindHtmlText;
  message.BodyStart = 120;
  // Each list is filled to its limit; the next add returns false and leaves the list as it was.
  for (int i = 0; i < kMaxExtraHeaders; ++i) EXPECT_TRUE(AddExtraHeader(&message, "X-A: 1"));
  EXPECT_FALSE(AddExtraHeader(&message, "X-B: 2"));
  for (int i = 0; i < kMaxAttachments; ++i) EXPECT_TRUE(AddAttachment(&message, "f"));
  EXPECT_FALSE(AddAttachment(&message, "g"));
  ReleaseOutgoingMessage(&message);
  EXPECT_EQ(message.ExtraHeaderCount, 0);
  EXPECT_EQ(message.AttachmentCount, 0);
  EXPECT_EQ(message.ExtraHeaders[0], nullptr);
  EXPECT_EQ(message.Attachments[99], nullptr);
  EXPECT_EQ(message.BodyStart, 0);
  EXPECT_STREQ(message.To, "a@x");
  EXPECT_EQ(message.Kind, kKindHtmlText);
  ClearOutgoingMessage(&message);
  EXPECT_STREQ(message.To, "");
  EXPECT_EQ(message.Kind, 0);
}

}  // namespace
}  // namespace corvane
