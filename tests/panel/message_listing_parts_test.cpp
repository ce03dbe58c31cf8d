// The pieces of a message listing: file names from the number, the numbers read back,
// and the cache that serves a listing again.
#include <string>

#include <gtest/gtest.h>

#include "plugin/panel/message_cache.h"
#include "plugin/panel/panel_items.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/shell/next_free_number.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

// Each case sets the global LeadZero and Extension before building a name. The name must match the
// expected text and read back to the same number. LeadZero is a minimum width, not a cut: with 3,
// the number 7 becomes "007" but 1234 stays "1234". An empty extension leaves no trailing dot.
TEST(MessageFileNameTest, PaddingAndExtensionFollowTheSettings) {
  struct Case {
    int lead_zero;
    const char* extension;
    long number;
    const char* expected;
  } cases[] = {
      {0, "MSG", 5, "5.MSG"},     {0, "", 5, "5"},         {5, "MSG", 5, "00005.MSG"},
      {5, "", 5, "00005"},        {3, "MSG", 7, "007.MSG"}, {3, "", 7, "007"},
      {3, "MSG", 1234, "1234.MSG"},
  };
  for (const Case& c : cases) {
    LeadZero = c.lead_zero;
    CopyText(Extension, c.extension);
    char name[CORVANE_MAX_PATH];
    MessageFileName(name, sizeof(name), c.number);
    EXPECT_STREQ(name, c.expected);
    EXPECT_EQ(MessageNumberOf(name), c.number);
  }
  // LeadZero and Extension are globals, so they are put back to 0 and "MSG" for the tests that
  // follow.
  LeadZero = 0;
  CopyText(Extension, "MSG");
}

TEST(MessageFileNameTest, NumbersAreTheLeadingDigitsOnly) {
  EXPECT_EQ(MessageNumberOf("00012.MSG"), 12);
  // MessageNumberOf yields 0 for anything that does not start with a digit, including a leading
  // space. A run of digits too long for the number also yields 0 rather than a wrapped value.
  EXPECT_EQ(MessageNumberOf(".."), 0);
  EXPECT_EQ(MessageNumberOf(" 12"), 0);
  EXPECT_EQ(MessageNumberOf("99999999999999999999.MSG"), 0);
}

// Builds `count` items with four columns, whose capacities are 1001, 81, 1001 and 20 bytes. The
// fourth column and the file name both hold the 1-based number, and the size is 100 times it, so
// the third item reads "3" and 300.
PluginPanelItem* MakeListing(int count) {
  PluginPanelItem* items = NewItems(count);
  const size_t capacities[] = {1001, 81, 1001, 20};
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i + 1);
    const char* initial[] = {"sender", "date", "subject", number.c_str()};
    EXPECT_TRUE(AllocateColumns(&items[i], 4, capacities, initial));
    CopyText(items[i].FindData.cFileName, number.c_str());
    items[i].FindData.nFileSizeLow = 100u * (i + 1);
  }
  return items;
}

TEST(MessageCacheTest, ServesIndependentCopiesUntilCleared) {
  corvane_test::PluginHarness harness;
  MessageCache cache;
  int count = 0;
  PluginPanelItem* served = nullptr;
  EXPECT_EQ(cache.LoadListing(&served, &count), 0);

  PluginPanelItem* listing = MakeListing(3);
  ASSERT_EQ(cache.SaveListing(listing, 3), 1);
  FreeItems(listing, 3);  // the host frees what it was given; the cache keeps its own

  // The second round loads again after the first copy was scribbled on and freed. "subject" must
  // still come back unchanged, which shows that each load hands out a fresh copy.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(cache.LoadListing(&served, &count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(served[2].FindData.cFileName, "3");
    EXPECT_EQ(served[2].FindData.nFileSizeLow, 300u);
    ASSERT_EQ(served[2].CustomColumnNumber, 4);
    EXPECT_STREQ(served[2].CustomColumnData[2], "subject");
    EXPECT_STREQ(served[2].CustomColumnData[3], "3");
    // The copy holds one zeroed item past `count`, so index 3 is readable even though three items
    // were saved.
    EXPECT_STREQ(served[3].FindData.cFileName, "");  // room for one more item
    served[2].CustomColumnData[2][0] = 'X';           // the host may scribble on its copy
    FreeItems(served, count);
  }
  // Each copy was made under status window 212, gone again afterwards.
  auto boxes = harness.ui.StatusBoxes();
  // One status box per load, and none is left on screen once the copies are done.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->texts.at(1), harness.Msg(212));
  EXPECT_TRUE(harness.ui.screen().empty());
  // Clear drops the listing: Valid becomes 0 and loading fails again, as it did before anything
  // was saved.
  cache.Clear();
  EXPECT_EQ(cache.Valid, 0);
  EXPECT_EQ(cache.LoadListing(&served, &count), 0);
}

// Saving zero items still marks the cache valid. A load then gives count 0 with a non-null
// pointer, which FreeItems takes back.
TEST(MessageCacheTest, EmptyListingIsValidAndServedEmpty) {
  corvane_test::PluginHarness harness;
  MessageCache cache;
  EXPECT_EQ(cache.SaveListing(nullptr, 0), 1);
  PluginPanelItem* served = nullptr;
  int count = -1;
  ASSERT_EQ(cache.LoadListing(&served, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_NE(served, nullptr);
  FreeItems(served, count);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The next number is one past the highest leading number among files that carry the extension,
// matched regardless of case. "00000007.MSG" gives 7 and "12.msg" gives 12, so the answer is 13.
// "notes.MSG", "99.txt" and "40" do not count under "MSG". With an empty extension "40" counts,
// giving 41. A trailing slash changes nothing, and a missing folder starts at 1.
TEST(NextFreeNumberTest, GoesOnFromTheHighestNumberedMessageFile) {
  corvane_test::TempDir dir;
  CopyText(Extension, "MSG");
  EXPECT_EQ(NextFreeNumber(dir.path().c_str()), 1);
  for (const char* name : {"00000007.MSG", "12.msg", "notes.MSG", "99.txt", "40"}) {
    corvane_test::WriteFile(dir.File(name), "x");
  }
  EXPECT_EQ(NextFreeNumber(dir.path().c_str()), 13);
  EXPECT_EQ(NextFreeNumber((dir.path() + "/").c_str()), 13);
  CopyText(Extension, "");
  EXPECT_EQ(NextFreeNumber(dir.path().c_str()), 41);
  CopyText(Extension, "MSG");
  EXPECT_EQ(NextFreeNumber((dir.path() + "/missing").c_str()), 1);
}

}  // namespace
}  // namespace corvane
