/*
 * Tests how a block of mail headers becomes the columns and file times of a panel item.
 * FillHeaderColumns writes sender, date and subject into three fixed-size column buffers, in the
 * console code page. It picks the character set from the header text or from DefaultCharset.
 * ParseMessageDate turns Date text into one file time that it stores as creation, write and access
 * time. NthToken splits text by a chosen separator set. Each test pins the time zone, and some
 * also pin the code page. The fixture loads the charset tables once per suite and puts
 * DefaultCharset back after each test.
 */
#include "plugin/panel/header_columns.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/file_time.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/code_page_scope.h"
#include "tests/support/host_charsets.h"
#include "tests/support/scoped_time_zone.h"

namespace corvane {
namespace {

using corvane_test::ScopedTimeZone;

// A message item as the listing builds it: three column texts of their capacities.
struct MessageItem {
  // Points the item's custom column data at this struct's own buffers, so whatever
  // FillHeaderColumns writes can be read back through the accessors below.
  MessageItem() {
    item.CustomColumnData = columns;
    item.CustomColumnNumber = kHeaderColumnCount;
  }
  // Each accessor copies its buffer up to the first NUL.
  std::string sender() const { return columns[0]; }
  std::string date() const { return columns[1]; }
  std::string subject() const { return columns[2]; }
  // Joins the two 32-bit halves into one count: a high half of 1 with a low half of 2 gives
  // 0x100000002.
  uint64_t time() const {
    const FILETIME& t = item.FindData.ftLastWriteTime;
    return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  }
  // Holds only when creation and access time equal the write time in both halves, which every
  // parse in these tests must produce.
  bool times_agree() const {
    const PluginFindData& d = item.FindData;
    return d.ftCreationTime.dwLowDateTime == d.ftLastWriteTime.dwLowDateTime &&
           d.ftCreationTime.dwHighDateTime == d.ftLastWriteTime.dwHighDateTime &&
           d.ftLastAccessTime.dwLowDateTime == d.ftLastWriteTime.dwLowDateTime &&
           d.ftLastAccessTime.dwHighDateTime == d.ftLastWriteTime.dwHighDateTime;
  }

  // The buffers start as "old", so a column the code never wrote can be told apart from one it
  // cleared.
  char sender_text[kSenderColumnSize] = "old";
  char date_text[kDateColumnSize] = "old";
  char subject_text[kSubjectColumnSize] = "old";
  // The order sender, date, subject must match the indexes used by the accessors.
  char* columns[3] = {sender_text, date_text, subject_text};
  // Value-initialised, so every file time starts at zero.
  PluginPanelItem item{};
};

uint64_t FileTimeOf(time_t unix_seconds) { return platform::FileTimeFromUnix(unix_seconds); }

// Lets expected text be written in UTF-8 and compared with the bytes of the active console code
// page.
std::string Console(const std::string& utf8) { return platform::Utf8ToConsole(utf8); }

class HeaderColumnsTest : public ::testing::Test {
 protected:
  // The tables are shared by all tests of the suite; the raw pointer owns them until
  // TearDownTestSuite deletes them.
  static void SetUpTestSuite() { charsets_ = corvane_test::HostCharsets().release(); }
  static void TearDownTestSuite() {
    delete charsets_;
    charsets_ = nullptr;
  }
  // Cases overwrite the global DefaultCharset, so it is saved here and put back in TearDown,
  // keeping later tests independent of earlier ones.
  void SetUp() override { CopyText(saved_default_, DefaultCharset); }
  void TearDown() override { CopyText(DefaultCharset, saved_default_); }

  static CharsetTable* charsets_;
  char saved_default_[sizeof(DefaultCharset)];
  // Every fixture test starts in UTC, so dates shown in the columns end in +0000 unless a test
  // sets its own zone.
  ScopedTimeZone zone_{"UTC0"};
};

CharsetTable* HeaderColumnsTest::charsets_ = nullptr;

const char kKoi8rMessage[] =
    "Return-Path: <ivan@example.ru>\r\n"
    "Received: from mail.example.ru (mail.example.ru [192.0.2.10])\r\n"
    "\tby mx.example.org with ESMTP id 4F1A2B3C\r\n"
    "\tfor <anna@example.org>; Tue, 14 Mar 2023 08:05:11 +0300\r\n"
    "From: =?koi8-r?B?6dfBziDwxdTSz9c=?= <ivan@example.ru>\r\n"
    "To: anna@example.org\r\n"
    "Subject: =?koi8-r?B?8NLJ18XULCDNydI=?=\r\n"
    "Date: Tue, 14 Mar 2023 08:05:09 +0300\r\n"
    "Message-ID: <20230314080509.1234@example.ru>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain;\r\n"
    "\tcharset=\"koi8-r\"\r\n"
    "Content-Transfer-Encoding: 8bit\r\n"
    "\r\n";

// An 8-bit sender name written straight in windows-1251, as some mailers do.
const char kWindows1251Message[] =
    "From: \xCC\xE0\xF0\xE8\xFF \xD1\xEE\xEA\xEE\xEB\xEE\xE2\xE0 <maria@example.ru>\r\n"
    "Subject: =?windows-1251?Q?=CE=F2=F7=B8=F2_=E7=E0_=EC=E0=F0=F2?=\r\n"
    "Date: 3 Apr 2023 17:45:00 GMT\r\n"
    "Content-Type: text/plain; charset=windows-1251; format=flowed\r\n"
    "\r\n";

// Bare LF line ends, so the header reader must accept them as well as CRLF.
const char kAsciiMessage[] =
    "From: \"John Smith\" <john@example.com>\n"
    "To: anna@example.org\n"
    "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?= from John\n"
    "Date: Wed, 1 Feb 2023 09:30:00 -0800 (PST)\n"
    "\n";

// The subject is raw 8-bit text; its only label is the X-Sun-Text-Type header.
const char kSunMessage[] =
    "From: sun@example.com\r\n"
    "Subject: \xF3\xDE\xA3\xD4 \xCE\xC1 \xCF\xD0\xCC\xC1\xD4\xD5\r\n"
    "Date: Thu, 5 Jan 2023 10:00:00 +0300\r\n"
    "X-Sun-Text-Type: koi8-r\r\n"
    "\r\n";

// Raw koi8-r bytes and no word about the set.
const char kUnlabelledMessage[] =
    "From: \xE9\xD7\xC1\xCE <ivan@example.ru>\r\n"
    "Subject: \xF3\xDE\xA3\xD4\r\n"
    "\r\n";

// Code page 866 makes the expected bytes depend on the character tables rather than on a UTF-8
// pass-through.
TEST_F(HeaderColumnsTest, ColumnsAreInTheConsoleCodePage) {
  // The 8-bit console page, where the character tables decide.
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  // The date is expected as the same moment shown in the fixture's UTC zone, for example 08:05:09
  // +0300 shown as 05:05:09 +0000.
  struct Case {
    const char* name;
    const char* block;
    const char* default_charset;
    std::string sender, date, subject;
  } cases[] = {
      {"koi8-r words, quoted charset", kKoi8rMessage, "Windows-1251",
       "\x88\xA2\xA0\xAD \x8F\xA5\xE2\xE0\xAE\xA2 <ivan@example.ru>", "Tue, 14 Mar 2023 05:05:09 +0000",
       "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0"},
      {"windows-1251, unquoted charset", kWindows1251Message, "koi8-r",
       Console("Мария Соколова <maria@example.ru>"), "Mon, 3 Apr 2023 17:45:00 +0000", Console("Отчёт за март")},
      {"ascii with a utf-8 word", kAsciiMessage, "koi8-r", "\"John Smith\" <john@example.com>",
       "Wed, 1 Feb 2023 17:30:00 +0000",
       Console("Привет from John")},
      {"X-Sun-Text-Type", kSunMessage, "Windows-1251", "sun@example.com",
       "Thu, 5 Jan 2023 07:00:00 +0000", Console("Счёт на оплату")},
      {"no set: the default", kUnlabelledMessage, "koi8-r", Console("Иван <ivan@example.ru>"), "",
       Console("Счёт")},
      {"no set and no default", kUnlabelledMessage, "", "\xE9\xD7\xC1\xCE <ivan@example.ru>", "",
       "\xF3\xDE\xA3\xD4"},
  };
  for (const Case& c : cases) {
    // The last two cases show the fallback: unlabelled 8-bit text is read in the default set, and
    // with an empty default the bytes pass through unchanged.
    CopyText(DefaultCharset, c.default_charset);
    MessageItem m;
    FillHeaderColumns(charsets_, c.block, &m.item);
    EXPECT_EQ(m.sender(), c.sender) << c.name;
    EXPECT_EQ(m.date(), c.date) << c.name;
    EXPECT_EQ(m.subject(), c.subject) << c.name;
    EXPECT_TRUE(m.times_agree()) << c.name;
  }
}

TEST_F(HeaderColumnsTest, TimesComeFromTheDateAndColumnsKeepTheirCapacity) {
  MessageItem koi8r;
  FillHeaderColumns(charsets_, kKoi8rMessage, &koi8r.item);
  // kMarch14 is 08:05:09 UTC; subtracting 3 × 3600 gives 05:05:09 UTC, the moment meant by
  // 08:05:09 at +0300.
  EXPECT_EQ(koi8r.time(), FileTimeOf(1678781109 - 3 * 3600));  // 08:05:09 at +0300

  MessageItem undated;
  // A nonzero seed proves that a missing Date clears the time rather than leaving it as it was.
  undated.item.FindData.ftLastWriteTime.dwLowDateTime = 77;
  FillHeaderColumns(charsets_, kUnlabelledMessage, &undated.item);
  EXPECT_EQ(undated.time(), 0u);

  // The 1500-character subject is cut to 1000 characters and the 200-character date to 80. That
  // date is no valid time, so the time comes out as 0.
  std::string long_subject(1500, 's');
  std::string long_date(200, '7');
  std::string block = "Subject: " + long_subject + "\r\nDate: " + long_date + "\r\n";
  MessageItem cut;
  FillHeaderColumns(charsets_, block.c_str(), &cut.item);
  EXPECT_EQ(cut.subject(), std::string(1000, 's'));
  EXPECT_EQ(cut.date(), std::string(80, '7'));
  EXPECT_EQ(cut.time(), 0u);

  MessageItem too_few;
  // With fewer columns than the three it fills, FillHeaderColumns writes no column, and the sender
  // stays "old".
  too_few.item.CustomColumnNumber = 2;
  FillHeaderColumns(charsets_, kKoi8rMessage, &too_few.item);
  EXPECT_EQ(too_few.sender(), "old");
}

// 14 March 2023, 08:05:09 as a time of UTC.
constexpr time_t kMarch14 = 1678781109;

TEST(ParseMessageDateTest, TheZoneOfTheTextGivesTheMoment) {
  struct Case {
    const char* text;
    time_t moment;  // whatever the zone of this machine
  } cases[] = {
      {"Tue, 14 Mar 2023 08:05:09 +0100", kMarch14 - 3600},
      {"Tue, 14 Mar 2023 08:05:09 +0530", kMarch14 - 5 * 3600 - 30 * 60},
      {"Tue, 14 Mar 2023 08:05:09 -0800 (PST)", kMarch14 + 8 * 3600},
      {"Tue, 14 Mar 2023 08:05:09 -0000", kMarch14},
      {"Tue, 14 Mar 2023 08:05:09 GMT", kMarch14},
      {"14 Mar 2023 08:05:09 UT", kMarch14},
      {"tue,14 mar 2023 8:5:9 est", kMarch14 + 5 * 3600},
      {"Tue, 14 Mar 2023 08:05:09 PDT", kMarch14 + 7 * 3600},
      {"Tue, 14 Mar 2023 08:05:09 CDT", kMarch14 + 5 * 3600},
      {"Tue, 14 Mar 2023 08:05:09 Z", kMarch14},  // military letters count as UTC
      {"Tue, 14 Mar 2023 08:05:09 A", kMarch14},
      {"Tue, 14 Mar 2023 08:05:09 CEST", kMarch14},  // an unknown name too
      {"Tue, 14 Mar 2023 08:05 +0100", kMarch14 - 9 - 3600},  // seconds left out
      {"Wed, 15 Mar 2023 00:30:00 +0530", kMarch14 + 39291},  // 14 Mar 19:00:00 UTC, the day before
  };
  // Each expected moment must be the same in every zone, whether daylight saving applies or not.
  // For example, 00:30 on 15 March at +0530 is 19:00:00 UTC on the 14th, which is 39291 seconds
  // after 08:05:09.
  for (const char* tz : {"UTC0", "IST-5:30", "PST8PDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    ScopedTimeZone scoped(tz);
    for (const Case& c : cases) {
      MessageItem m;
      ParseMessageDate(c.text, &m.item);
      EXPECT_EQ(m.time(), FileTimeOf(c.moment)) << tz << " " << c.text;
      EXPECT_TRUE(m.times_agree());
    }
  }
}

TEST(ParseMessageDateTest, TextWithoutAZoneIsLocalTime) {
  struct Zone {
    const char* tz;
    long winter_offset, summer_offset;  // seconds east of UTC
  } zones[] = {
      {"UTC0", 0, 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 7200},
      {"EST5EDT,M3.2.0,M11.1.0", -18000, -14400},
  };
  // as_utc counts the written fields as if they were UTC; the flags say whether that day is summer
  // time on each side.
  struct Case {
    const char* text;
    time_t as_utc;  // the fields counted as UTC
    bool summer_in_europe, summer_in_america;
  } cases[] = {
      // 14 March is summer time in New York, not yet in Paris.
      {"14 Mar 2023 08:05:09", kMarch14, false, true},
      {"Tue, 14 Mar 2023 08:05:09 (a comment, no zone)", kMarch14, false, true},
      {"Tue, 14 Mar 2023", 1678752000, false, true},  // missing time fields read as 0
      {"1 jan 2001 00:00:00", 978307200, false, false},  // a numeric first token starts the date
      {"Sat, 1 Jul 2023 12:00:00", 1688212800, true, true},
  };
  for (const Zone& zone : zones) {
    ScopedTimeZone scoped(zone.tz);
    for (const Case& c : cases) {
      // CET is the only zone with a positive winter offset and follows the European flag. UTC has
      // both offsets 0, so the flag it takes does not matter.
      bool summer = zone.winter_offset > 0 ? c.summer_in_europe : c.summer_in_america;
      // The result is as_utc minus the zone's offset. In CET in March that is kMarch14 − 3600; in
      // New York in summer it is kMarch14 + 14400.
      long offset = summer ? zone.summer_offset : zone.winter_offset;
      MessageItem m;
      ParseMessageDate(c.text, &m.item);
      EXPECT_EQ(m.time(), FileTimeOf(c.as_utc - offset)) << zone.tz << " " << c.text;
      EXPECT_TRUE(m.times_agree());
    }
  }
}

// The date column shows the same moment as the file times, on this machine's clock.
TEST_F(HeaderColumnsTest, DateColumnIsInLocalTime) {
  struct Case {
    const char* tz;
    const char* date;
    const char* shown;
  } cases[] = {
      {"IST-5:30", "Tue, 14 Mar 2023 08:05:09 -0800", "Tue, 14 Mar 2023 21:35:09 +0530"},
      {"IST-5:30", "Tue, 14 Mar 2023 23:30:00 GMT", "Wed, 15 Mar 2023 05:00:00 +0530"},
      {"PST8PDT,M3.2.0,M11.1.0", "Sat, 1 Jul 2023 12:00:00 +0200", "Sat, 1 Jul 2023 03:00:00 -0700"},
      {"PST8PDT,M3.2.0,M11.1.0", "1 Jan 2001 00:00:00", "Mon, 1 Jan 2001 00:00:00 -0800"},
      {"UTC0", "31 Apr 2023 10:00:00 +0100", "31 Apr 2023 10:00:00 +0100"},  // no such day: as written
  };
  // Each case's zone is nested inside the fixture's UTC zone and ends with the iteration.
  for (const Case& c : cases) {
    ScopedTimeZone scoped(c.tz);
    MessageItem m;
    // The blank line ends the header block after the single Date field.
    std::string block = std::string("Date: ") + c.date + "\r\n\r\n";
    FillHeaderColumns(charsets_, block.c_str(), &m.item);
    EXPECT_EQ(m.date(), c.shown) << c.tz << " " << c.date;
  }
}

// Each text must leave all three times at zero, even when a time was seeded before the call.
TEST(ParseMessageDateTest, TextThatIsNoValidTimeGivesZero) {
  ScopedTimeZone zone("UTC0");
  const char* texts[] = {
      "",
      "Tue, 14 Foo 2023 08:05:09",     // unknown month
      "Tue, 14 March 2023 08:05:09",   // month names are three letters
      "14 Mar 99 08:05:09",            // two-digit year
      "1 Jan 1600 00:00:00",
      "31 Apr 2023 10:00:00",          // April has 30 days
      "0 Jan 2023 10:00:00",           // numeric 0 is no date start: read from "Jan"
      "14 Mar 2023 24:00:00",
      "14 Mar 2023 23:60:00",
  };
  for (const char* text : texts) {
    MessageItem m;
    // Only the creation time is seeded, so times_agree also checks that the creation time was
    // reset together with the write time.
    m.item.FindData.ftCreationTime.dwHighDateTime = 5;
    ParseMessageDate(text, &m.item);
    EXPECT_EQ(m.time(), 0u) << text;
    EXPECT_TRUE(m.times_agree()) << text;
  }
}

TEST(NthTokenTest, TokensOfBothSeparatorSets) {
  struct Case {
    const char* text;
    int index, set;
    const char* token;
  } cases[] = {
      {"Tue, 14 Mar 2023 08:05:09 +0100", 0, kDateSeparators, "Tue"},
      {"Tue, 14 Mar 2023 08:05:09 +0100", 1, kDateSeparators, "14"},
      {"Tue, 14 Mar 2023 08:05:09 +0100", 5, kDateSeparators, "05"},
      {"Tue, 14 Mar 2023 08:05:09 +0100", 7, kDateSeparators, "+0100"},
      {"Tue, 14 Mar 2023 08:05:09 +0100", 8, kDateSeparators, ""},  // past the last
      {" \t,:lead", 0, kDateSeparators, "lead"},
      {"a b ", 2, kDateSeparators, ""},
      {"a;;b", 1, kSemicolonSeparator, "b"},
      {"\"INBOX\";\"Sent Items\"", 1, kSemicolonSeparator, "\"Sent Items\""},
      {"a b;c d", 0, kSemicolonSeparator, "a b"},
      {"a;b", 2, kSemicolonSeparator, ""},
      {"", 0, kDateSeparators, ""},
  };
  for (const Case& c : cases) {
    // Starting as "old" makes every empty expectation prove that the buffer was cleared.
    char token[kTokenSize] = "old";
    NthToken(c.text, c.index, c.set, token);
    EXPECT_STREQ(token, c.token) << c.text << " #" << c.index;
  }
  // A 600-character token is cut to 511 characters, so it still fits the kTokenSize buffer with
  // its terminating NUL.
  std::string long_token(600, 'x');
  char token[kTokenSize];
  NthToken(long_token.c_str(), 0, kDateSeparators, token);
  EXPECT_EQ(std::string(token), std::string(511, 'x'));
}

}  // namespace
}  // namespace corvane
