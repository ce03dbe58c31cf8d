/*
 * Tests how a mailbox account is written to and read back from the settings store. It checks that
 * every field round-trips, that missing values give defaults, that passwords are stored scrambled
 * with a fresh salt, and that names are unique without regard to case across create, rename, list
 * and delete. Each test starts its own PluginHarness, and Account builds a complete record.
 * StoreByHand writes raw values as a hand edit of the store would, while RawMailboxValue and
 * MailboxKeyExists inspect the stored bytes and keys directly.
 */
#include "plugin/config/mailbox_account.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "plugin/shell/text.h"
#include "tests/config/mailbox_test_support.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;

// Builds a record with every required field set, the IMAP4 type and non-default ports, so a
// read-back 25 or 110 can only come from the defaults.
MailboxAccount Account(const char* name, const char* password = "") {
  MailboxAccount record{};
  CopyText(record.MailboxName, name);
  CopyText(record.UserName, "Ann Smith");
  CopyText(record.EMail, "ann@example.org");
  CopyText(record.SMTPserver, "smtp.example.org");
  CopyText(record.POPserver, "pop.example.org");
  CopyText(record.Login, "ann");
  CopyText(record.Password, password);
  record.SMTPport = 587;
  record.POPport = 995;
  record.Timeout = 5;
  record.Type = kMailboxImap4;
  return record;
}

// Writes one string straight into the mailbox's key, going around the account code, as a hand edit
// would.
void StoreByHand(const char* mailbox, const char* name, const char* text) {
  WriteString(HKEY_CURRENT_USER_ROOT, MailboxesPath, mailbox, name, text);
}

TEST(MailboxAccountTest, StoredRecordReadsBackWithEveryValueAndDefaultsForMissingOnes) {
  PluginHarness harness;
  MailboxAccount written = Account("Home", "secret");
  CopyText(written.Organisation, "Org");
  CopyText(written.SMTPLogin, "smtp-ann");
  CopyText(written.SMTPPassword, "smtp-secret");
  written.UseAuth = 1;
  written.Default = 1;
  ASSERT_EQ(CreateMailbox(written), 0);

  MailboxAccount read{};
  ReadMailbox(&read, "Home");
  EXPECT_STREQ(read.MailboxName, "Home");
  EXPECT_STREQ(read.UserName, "Ann Smith");
  EXPECT_STREQ(read.EMail, "ann@example.org");
  EXPECT_STREQ(read.Organisation, "Org");
  EXPECT_STREQ(read.SMTPserver, "smtp.example.org");
  EXPECT_STREQ(read.POPserver, "pop.example.org");
  EXPECT_STREQ(read.Login, "ann");
  EXPECT_STREQ(read.Password, "secret");
  EXPECT_STREQ(read.SMTPLogin, "smtp-ann");
  EXPECT_STREQ(read.SMTPPassword, "smtp-secret");
  EXPECT_EQ(read.SMTPport, 587u);
  EXPECT_EQ(read.POPport, 995u);
  EXPECT_EQ(read.Timeout, 5);
  EXPECT_EQ(read.Default, 1);
  EXPECT_EQ(read.UseAuth, 1u);
  EXPECT_EQ(read.Type, kMailboxImap4);
  // The stored password, counted with its NUL, must differ from the seven bytes of the clear text.
  EXPECT_NE(RawMailboxValue("Home", "Password"), std::string("secret", 7)) << "stored in clear text";

  // A key holding no values gives the defaults.
  StoreByHand("Bare", "Unrelated", "x");
  // The record from the previous read is reused, so each check below also shows the field was
  // reset rather than kept from Home.
  ReadMailbox(&read, "Bare");
  EXPECT_STREQ(read.MailboxName, "Bare");
  EXPECT_STREQ(read.EMail, "");
  EXPECT_STREQ(read.Password, "");
  // Missing ports read as 25 and 110, and a missing type falls back to POP3.
  EXPECT_EQ(read.SMTPport, 25u);
  EXPECT_EQ(read.POPport, 110u);
  EXPECT_EQ(read.Timeout, 0);
  EXPECT_EQ(read.Default, 0);
  EXPECT_EQ(read.Type, kMailboxPop3);
}

// A password written by hand without the scramble marker is read as clear text. The next write,
// through either UpdateMailbox or ClearDefaultMailbox, stores it scrambled.
TEST(MailboxAccountTest, ClearTextPasswordIsUsedAsItIsAndStoredScrambledOnTheNextWrite) {
  struct Case {
    const char* how;
    // Each case saves in its own way. ClearDefaultMailbox ignores the record passed in, yet it
    // still rewrites the Home passwords.
    void (*write)(const MailboxAccount&);
  } cases[] = {
      {"UpdateMailbox", [](const MailboxAccount& record) { UpdateMailbox(record); }},
      {"ClearDefaultMailbox", [](const MailboxAccount&) { ClearDefaultMailbox(); }},
  };
  for (const Case& c : cases) {
    // A new harness for each case gives each write path a fresh store.
    PluginHarness harness;
    ASSERT_EQ(CreateMailbox(Account("Home")), 0);
    StoreByHand("Home", "Password", "typed-by-hand");
    StoreByHand("Home", "SMTPPassword", "smtp-by-hand");

    MailboxAccount read{};
    ReadMailbox(&read, "Home");
    EXPECT_STREQ(read.Password, "typed-by-hand") << c.how;
    EXPECT_STREQ(read.SMTPPassword, "smtp-by-hand") << c.how;

    c.write(read);
    std::string stored = RawMailboxValue("Home", "Password");
    // The scrambled value is the 13 clear characters, plus 5 bytes of marker and salt, plus the
    // NUL, which makes 19 bytes starting with the 0xFF marker.
    EXPECT_EQ(stored.size(), std::string("typed-by-hand").size() + 5 + 1) << c.how;
    EXPECT_EQ(static_cast<unsigned char>(stored[0]), 0xFF) << c.how;
    EXPECT_EQ(static_cast<unsigned char>(RawMailboxValue("Home", "SMTPPassword")[0]), 0xFF) << c.how;
    ReadMailbox(&read, "Home");
    EXPECT_STREQ(read.Password, "typed-by-hand") << c.how;
    EXPECT_STREQ(read.SMTPPassword, "smtp-by-hand") << c.how;
  }
}

TEST(MailboxAccountTest, EmptyPasswordStaysEmptyAndEachSaveTakesANewSalt) {
  PluginHarness harness;
  ASSERT_EQ(CreateMailbox(Account("Home")), 0);
  // An empty password is stored as a lone NUL, with no marker or salt.
  EXPECT_EQ(RawMailboxValue("Home", "Password"), std::string(1, '\0'));
  EXPECT_EQ(RawMailboxValue("Home", "SMTPPassword"), std::string(1, '\0'));

  MailboxAccount record = Account("Home", "secret");
  UpdateMailbox(record);
  std::string first = RawMailboxValue("Home", "Password");
  UpdateMailbox(record);
  std::string second = RawMailboxValue("Home", "Password");
  // Two saves of the same password store different bytes because each save draws a new salt, yet
  // both read back as "secret".
  EXPECT_NE(first, second);
  MailboxAccount read{};
  ReadMailbox(&read, "Home");
  EXPECT_STREQ(read.Password, "secret");
  EXPECT_STREQ(record.Password, "secret") << "the record in memory keeps the clear password";
}

TEST(MailboxAccountTest, CreateRenameAndDelete) {
  PluginHarness harness;
  ASSERT_EQ(CreateMailbox(Account("Home")), 0);
  ASSERT_EQ(CreateMailbox(Account("Work")), 0);
  // Creating HOME beside Home fails and raises exactly one error, whose text is the harness's
  // message 15.
  EXPECT_EQ(CreateMailbox(Account("HOME")), -1) << "names compare without regard to case";
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(15)});

  struct Case {
    const char* old_name;
    const char* new_name;
    int result;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  } cases[] = {
      {"Home", "Home", 0, {"Home", "Work"}, {}},
      {"Home", "Work", -1, {"Home", "Work"}, {}},
      {"Home", "Private", 0, {"Private", "Work"}, {"Home"}},
      {"Private", "PRIVATE", 0, {"PRIVATE", "Work"}, {}},
  };
  // The cases run in order on one store, each from the state the previous case left. Renaming to
  // its own name succeeds without change. Renaming to another mailbox's name fails with one error.
  // A new name moves the key, and a new letter case keeps the key under the new spelling.
  for (const Case& c : cases) {
    harness.ui.Clear();
    // The record carries the password "moved", so a later read shows that the data was written
    // along with the rename.
    MailboxAccount record = Account(c.new_name, "moved");
    EXPECT_EQ(RenameMailbox(record, c.old_name), c.result) << c.new_name;
    for (const char* name : c.present) EXPECT_TRUE(MailboxKeyExists(name)) << c.new_name << ": " << name;
    for (const char* name : c.absent) EXPECT_FALSE(MailboxKeyExists(name)) << c.new_name << ": " << name;
    EXPECT_EQ(harness.ui.Errors().size(), c.result == 0 ? 0u : 1u) << c.new_name;
  }
  MailboxAccount read{};
  ReadMailbox(&read, "Private");
  EXPECT_STREQ(read.Password, "moved");
  std::unique_ptr<MailboxAccount[]> list;
  int count = 0;
  // LoadMailboxList allocates the array and sets count; the entries follow the store's order.
  LoadMailboxList(&list, &count);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(list[0].MailboxName, "PRIVATE") << "the key takes the new spelling";
  ReadMailbox(&read, "Work");
  EXPECT_STREQ(read.Password, "") << "a failed rename leaves the taken mailbox alone";

  // The second argument is the mailbox's own current name, which is ignored in any case. A null
  // second argument checks the name against every stored mailbox.
  EXPECT_FALSE(MailboxNameTaken("private", "PRIVATE")) << "its own name in any case";
  EXPECT_TRUE(MailboxNameTaken("work", "PRIVATE"));
  EXPECT_TRUE(MailboxNameTaken("Private", nullptr));
  EXPECT_FALSE(MailboxNameTaken("Nowhere", nullptr));

  // DeleteMailbox returns 0 even for a missing name or the empty one, and deleting the empty name
  // leaves the parent key in place.
  EXPECT_EQ(DeleteMailbox("Private"), 0);
  EXPECT_EQ(DeleteMailbox("Nowhere"), 0);
  EXPECT_EQ(DeleteMailbox(""), 0);
  EXPECT_FALSE(MailboxKeyExists("Private"));
  EXPECT_TRUE(MailboxKeyExists("Work"));
  EXPECT_TRUE(MailboxKeyExists("")) << "the Mailboxes key itself";
}

TEST(MailboxAccountTest, ListHoldsEveryMailboxUpToANameTooLongForARecord) {
  PluginHarness harness;
  std::unique_ptr<MailboxAccount[]> list;
  int count = -1;
  // With no Mailboxes key, count is set to 0 and the list stays null.
  LoadMailboxList(&list, &count);
  EXPECT_EQ(count, 0) << "no Mailboxes key";
  EXPECT_EQ(list, nullptr);

  // 79 characters is the longest name a record holds, and the hand-made name below has 80.
  std::string longest(79, 'B');
  for (const char* name : {"a", longest.c_str(), "D"}) ASSERT_EQ(CreateMailbox(Account(name, "pw")), 0);
  // Only a hand edit makes a name that no record can hold.
  std::string too_long = "C" + std::string(79, 'x');
  StoreByHand(too_long.c_str(), "EMail", "x@example.org");
  LoadMailboxList(&list, &count);
  // Two of four keys are listed: a, then the 79-character name. Listing ends at the 80-character C
  // name, so D after it is left out, and no error is raised.
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(list[0].MailboxName, "a");
  EXPECT_EQ(list[1].MailboxName, longest);
  // Loading the list also fills SessionLogin and SessionPassword from the stored login and the
  // unscrambled password.
  EXPECT_STREQ(list[1].SessionLogin, "ann");
  EXPECT_STREQ(list[1].SessionPassword, "pw");
  EXPECT_TRUE(harness.ui.Errors().empty());
}

}  // namespace
}  // namespace corvane
