/*
 * Tests EditMailbox, the dialog that creates or edits a mailbox account: the fields and defaults
 * it shows, the checks it runs on OK, and what it writes to the settings store. The harness queues
 * dialog answers, each a callback that edits the items through SetItemText, SetItemChecked and
 * SelectRadio and returns the index of the button pressed. A refused entry shows the dialog again,
 * so a test queues a second answer, often kCancel. CreateByDialog and StoredNames set up and
 * inspect the store between steps, and RawMailboxValue and StoredMailboxInt read single stored
 * values.
 */
#include "plugin/config/mailbox_dialog.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/shell/text.h"
#include "tests/config/mailbox_test_support.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using host::SelectRadio;
using host::SetItemChecked;
using host::SetItemText;

// Items of the mailbox settings dialog.
enum {
  // These are positions in the dialog's item array and must follow its layout. Numbers not listed
  // here belong to items the tests never touch.
  kName = 2, kUserName = 4, kEMail = 6, kOrganisation = 8, kDefault = 9, kUseAuth = 10,
  kSmtpServer = 12, kSmtpPort = 14, kSmtpLogin = 16, kSmtpPassword = 18, kPop3 = 19, kImap4 = 20,
  kPopServer = 22, kPopPort = 24, kLogin = 26, kPassword = 28, kKeepAlive = 30, kOk = 31, kCancel = 32,
  kSmtpTls = 38, kSmtpStartTls = 39, kSmtpNone = 40, kIncomingTls = 42, kIncomingStartTls = 43, kIncomingNone = 44,
};

// Fills what a new mailbox needs and gives OK.
int FillRequired(FarDialogItem* items, const char* name) {
  // Fills the five fields a new mailbox needs and returns kOk, so an answer can end with its
  // result.
  SetItemText(items, kName, name);
  SetItemText(items, kUserName, "Ann Smith");
  SetItemText(items, kEMail, "ann@example.org");
  SetItemText(items, kSmtpServer, "smtp.example.org");
  SetItemText(items, kPopServer, "pop.example.org");
  return kOk;
}

// Creates a mailbox through the dialog rather than through CreateMailbox, so it is stored with the
// dialog's own defaults. It returns EditMailbox's result, which is 0 on success.
int CreateByDialog(PluginHarness& harness, const char* name, bool is_default = false) {
  harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
    SetItemChecked(items, kDefault, is_default);
    return FillRequired(items, name);
  });
  MailboxAccount record{};
  return EditMailbox(&record, true);
}

TEST(MailboxDialogTest, NewMailboxStartsWithItsDefaults) {
  PluginHarness harness;
  harness.ui.AnswerDialog([](FarDialogItem* items, int) { return FillRequired(items, "Home"); });
  MailboxAccount record{};
  ASSERT_EQ(EditMailbox(&record, true), 0);

  // calls.at(0) is the first UI call, the dialog, recorded with its item count, size, help topic
  // and item texts as shown.
  const host::UiCall& dialog = harness.ui.calls.at(0);
  EXPECT_EQ(dialog.items.size(), 45u);
  EXPECT_EQ(dialog.width, 71);
  EXPECT_EQ(dialog.height, 22);
  EXPECT_EQ(dialog.help, "MailboxSettings");
  EXPECT_EQ(dialog.texts[0], harness.Msg(0));
  // New accounts are encrypted from the first byte, on the ports that go with it.
  EXPECT_EQ(dialog.texts[kSmtpPort], "465");
  EXPECT_EQ(dialog.texts[kPopPort], "995");
  EXPECT_EQ(dialog.items[kSmtpTls].Param.Selected, 1);
  EXPECT_EQ(dialog.items[kIncomingTls].Param.Selected, 1);
  EXPECT_EQ(dialog.texts[kIncomingStartTls], harness.Msg(378));
  EXPECT_EQ(dialog.texts[kKeepAlive], "0");
  EXPECT_EQ(dialog.items[kPop3].Param.Selected, 1);
  EXPECT_EQ(dialog.items[kImap4].Param.Selected, 0);
  // Focus starts on the name field, and OK is the default button.
  EXPECT_EQ(dialog.items[kName].Focus, 1);
  EXPECT_EQ(dialog.items[kOk].DefaultButton, 1);
  EXPECT_EQ(dialog.items[kPassword].Type, DI_PSWEDIT);
  EXPECT_EQ(dialog.items[kSmtpPassword].Type, DI_PSWEDIT);

  // Strings are stored with their NUL, so "Ann Smith" takes 10 bytes and an empty Organisation
  // takes 1.
  EXPECT_EQ(RawMailboxValue("Home", "UserName"), std::string("Ann Smith", 10));
  EXPECT_EQ(RawMailboxValue("Home", "Organisation"), std::string(1, '\0'));
  EXPECT_EQ(RawMailboxValue("Home", "Password"), std::string(1, '\0'));
  EXPECT_EQ(StoredMailboxInt("Home", "SMTPport"), 465);
  EXPECT_EQ(StoredMailboxInt("Home", "POPport"), 995);
  // The TLS radio selected for both directions is stored as 1 in Security and in SMTPSecurity.
  EXPECT_EQ(StoredMailboxInt("Home", "Security"), 1);
  EXPECT_EQ(StoredMailboxInt("Home", "SMTPSecurity"), 1);
  EXPECT_EQ(StoredMailboxInt("Home", "Timeout"), 0);
  EXPECT_EQ(StoredMailboxInt("Home", "Default"), 0);
  EXPECT_EQ(StoredMailboxInt("Home", "UseAuth"), 0);
  // Type 0 matches the POP3 radio that is selected by default.
  EXPECT_EQ(StoredMailboxInt("Home", "Type"), 0);
}

TEST(MailboxDialogTest, EntriesAreStoredAndLongPasswordsCutTo69) {
  PluginHarness harness;
  // 75 characters is more than the 69 that are kept.
  std::string long_password(75, 'p');
  harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
    FillRequired(items, "Imap");
    SelectRadio(items, count, kImap4);
    SetItemChecked(items, kUseAuth, true);
    SetItemText(items, kSmtpLogin, "smtp-ann");
    SetItemText(items, kSmtpPassword, "smtp-secret");
    SetItemText(items, kLogin, "ann");
    SetItemText(items, kPassword, long_password);
    SetItemText(items, kKeepAlive, "7");
    SetItemText(items, kSmtpPort, "587");
    return kOk;
  });
  MailboxAccount record{};
  ASSERT_EQ(EditMailbox(&record, true), 0);
  EXPECT_EQ(StoredMailboxInt("Imap", "Type"), 1);
  // No POP port is typed, so the 995 shown for POP3 over TLS is the old default and moves to 993
  // with the switch to IMAP4.
  EXPECT_EQ(StoredMailboxInt("Imap", "POPport"), 993) << "the POP3 port it was shown moved with the protocol";
  EXPECT_EQ(StoredMailboxInt("Imap", "SMTPport"), 587);
  EXPECT_EQ(StoredMailboxInt("Imap", "UseAuth"), 1);
  EXPECT_EQ(StoredMailboxInt("Imap", "Timeout"), 7);

  std::string stored = RawMailboxValue("Imap", "Password");
  EXPECT_EQ(stored.size(), 75u) << "69 characters, marker and salt, and the NUL";
  MailboxAccount read{};
  ReadMailbox(&read, "Imap");
  // Only the first 69 characters come back, so the cut happens before scrambling.
  EXPECT_EQ(std::string(read.Password), long_password.substr(0, 69));
  EXPECT_STREQ(read.SMTPPassword, "smtp-secret");
  // On success, EditMailbox leaves in the caller's record what it saved.
  EXPECT_STREQ(record.Password, read.Password) << "the caller's record holds what was saved";
}

TEST(MailboxDialogTest, MissingFieldsAndBadPortsAskAgainWithTheEntries) {
  struct Case {
    int item;
    const char* text;
  } cases[] = {{kName, ""},          {kUserName, ""},       {kEMail, ""},          {kSmtpServer, ""},
               {kPopServer, ""},     {kSmtpPort, "0"},      {kPopPort, "abc"},     {kPopPort, "70000"}};
  // Each case breaks one entry: an empty required field, port 0, a port that is not a number, or
  // 70000, which is above the 65535 a port can take.
  for (const Case& c : cases) {
    PluginHarness harness;
    harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
      FillRequired(items, "Home");
      SetItemText(items, c.item, c.text);
      // Login is typed in every case, so the second showing can prove the entries were kept.
      SetItemText(items, kLogin, "kept");
      return kOk;
    });
    // The second answer cancels, so EditMailbox returns -1 after one error whose text is message
    // 14.
    harness.ui.AnswerDialog(kCancel);
    MailboxAccount record{};
    EXPECT_EQ(EditMailbox(&record, true), -1);
    EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(14)}) << c.item;
    auto dialogs = harness.ui.Calls(host::UiCall::kDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1]->texts[kLogin], "kept") << "shown again with the entries";
    EXPECT_FALSE(MailboxKeyExists("Home"));
  }
}

TEST(MailboxDialogTest, NonAsciiOnlyInNameAndOrganisation) {
  const char* cyrillic = "\x88\xa2\xa0\xad";  // a name in the console code page
  struct Case {
    int item;
    const char* text;
    bool accepted;
  } cases[] = {
      {kUserName, cyrillic, true},     {kOrganisation, cyrillic, true}, {kName, cyrillic, false},
      {kEMail, cyrillic, false},       {kSmtpServer, cyrillic, false},  {kPopServer, cyrillic, false},
      {kLogin, cyrillic, false},       {kPassword, cyrillic, false},    {kSmtpLogin, cyrillic, false},
      {kSmtpPassword, cyrillic, false}, {kPassword, "tab\there", false}, {kName, "a\\b", false},
  };
  // Only UserName and Organisation accept bytes outside ASCII. Any other field with them, a tab in
  // the password or a backslash in the name is refused with message 17, and the dialog is shown
  // again.
  for (const Case& c : cases) {
    PluginHarness harness;
    harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
      FillRequired(items, "Home");
      SetItemText(items, c.item, c.text);
      return kOk;
    });
    harness.ui.AnswerDialog(kCancel);
    MailboxAccount record{};
    int result = EditMailbox(&record, true);
    if (c.accepted) {
      EXPECT_EQ(result, 0) << c.item;
      EXPECT_TRUE(harness.ui.Errors().empty()) << c.item;
      // Accepted text is stored byte for byte, followed by its NUL.
      EXPECT_EQ(RawMailboxValue("Home", c.item == kUserName ? "UserName" : "Organisation"),
                std::string(c.text) + '\0');
      continue;
    }
    EXPECT_EQ(result, -1) << c.item;
    EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(17)}) << c.item;
    auto dialogs = harness.ui.Calls(host::UiCall::kDialog);
    ASSERT_EQ(dialogs.size(), 2u) << c.item;
    EXPECT_EQ(dialogs[1]->texts[c.item], c.text) << "shown again with the entries";
    // The record stays empty because the refused first answer is never copied into it, and the
    // second answer cancels.
    EXPECT_STREQ(record.MailboxName, "") << "the record is not changed";
    // A refused name leaves no key under the text typed, and any other refusal leaves no Home key.
    EXPECT_FALSE(MailboxKeyExists(c.item == kName ? c.text : "Home"));
  }
}

TEST(MailboxDialogTest, CancelLeavesTheRecordAndTheRegistryAlone) {
  PluginHarness harness;
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    FillRequired(items, "Home");
    return kCancel;
  });
  MailboxAccount record{};
  // Cancel returns -1 even with every field filled, and it writes nothing and raises no error.
  EXPECT_EQ(EditMailbox(&record, true), -1);
  EXPECT_STREQ(record.MailboxName, "");
  EXPECT_FALSE(MailboxKeyExists("Home"));
  EXPECT_TRUE(harness.ui.Errors().empty());
}

// The stored mailbox names as they are spelled, in the registry's order.
std::vector<std::string> StoredNames() {
  // Listing is the same call the account tests use, so the names come back in the store's order
  // and spelled as stored.
  std::unique_ptr<MailboxAccount[]> list;
  int count = 0;
  LoadMailboxList(&list, &count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(list[i].MailboxName);
  return names;
}

TEST(MailboxDialogTest, ExistingMailboxIsRewrittenOrRenamed) {
  struct Case {
    const char* new_name;
    std::vector<std::string> stored;
  } cases[] = {
      {"Home", {"Home", "Work"}},
      {"Private", {"Private", "Work"}},
      {"HOME", {"HOME", "Work"}},  // a new letter case is a rename, not a taken name
  };
  for (const Case& c : cases) {
    PluginHarness harness;
    ASSERT_EQ(CreateByDialog(harness, "Home"), 0);
    ASSERT_EQ(CreateByDialog(harness, "Work"), 0);
    MailboxAccount record{};
    // With is_new false, the record read here is what the dialog starts from, and the answer
    // checks that its name and user name are shown.
    ReadMailbox(&record, "Home");
    harness.ui.Clear();
    harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
      EXPECT_STREQ(items[kName].Data, "Home");
      EXPECT_STREQ(items[kUserName].Data, "Ann Smith");
      SetItemText(items, kName, c.new_name);
      SetItemText(items, kOrganisation, "Changed");
      return kOk;
    });
    // Keeping the name rewrites Home. A new name, or only a new letter case, renames the key, and
    // the edited values follow it in every case.
    EXPECT_EQ(EditMailbox(&record, false), 0) << c.new_name;
    EXPECT_TRUE(harness.ui.Errors().empty()) << c.new_name;
    EXPECT_EQ(StoredNames(), c.stored) << c.new_name;
    EXPECT_EQ(RawMailboxValue(c.new_name, "Organisation"), std::string("Changed", 8)) << c.new_name;
    EXPECT_EQ(RawMailboxValue(c.new_name, "UserName"), std::string("Ann Smith", 10)) << c.new_name;
  }
}

TEST(MailboxDialogTest, ATakenNameAsksAgainWithTheEntriesAndWritesNothing) {
  // Both a new mailbox and an edit of Home type WORK, a case variant of the stored Work, which
  // must be refused before anything is written.
  for (bool is_new : {false, true}) {
    PluginHarness harness;
    ASSERT_EQ(CreateByDialog(harness, "Home", true), 0);
    ASSERT_EQ(CreateByDialog(harness, "Work"), 0);
    MailboxAccount record{};
    if (!is_new) ReadMailbox(&record, "Home");
    harness.ui.Clear();
    harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
      // A new mailbox needs its required fields first; the name typed here is then replaced by
      // WORK.
      if (is_new) FillRequired(items, "x");
      SetItemText(items, kName, "WORK");
      SetItemText(items, kOrganisation, "Typed");
      SetItemChecked(items, kDefault, true);
      return kOk;
    });
    harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
      EXPECT_STREQ(items[kName].Data, "WORK") << "the dialog keeps what was typed";
      EXPECT_STREQ(items[kOrganisation].Data, "Typed");
      EXPECT_TRUE(items[kDefault].Param.Selected);
      EXPECT_TRUE(MailboxKeyExists("Home") && MailboxKeyExists("Work"));
      // These checks run inside the second answer, before the retry: Home is still the default and
      // Work is untouched.
      EXPECT_EQ(StoredMailboxInt("Home", "Default"), 1) << "nothing is written for a refused name";
      EXPECT_EQ(RawMailboxValue("Work", "Organisation"), std::string(1, '\0'));
      SetItemText(items, kName, "Office");
      return kOk;
    });
    EXPECT_EQ(EditMailbox(&record, is_new), 0) << is_new;
    // The refusal raises exactly one error, message 15, the same one CreateMailbox gives for a
    // taken name.
    EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(15)}) << is_new;
    EXPECT_EQ(RawMailboxValue("Office", "Organisation"), std::string("Typed", 6)) << is_new;
    EXPECT_EQ(RawMailboxValue("Work", "Organisation"), std::string(1, '\0')) << is_new;
    // A new mailbox adds Office beside Home, while the edit renames Home to Office.
    EXPECT_EQ(StoredNames(), is_new ? (std::vector<std::string>{"Home", "Office", "Work"})
                                    : (std::vector<std::string>{"Office", "Work"}));
  }
}

TEST(MailboxDialogTest, SwitchingProtocolOrSecurityMovesAPortLeftAtItsOldDefault) {
  struct Case {
    uint32_t stored_type;
    uint32_t stored_security;
    uint32_t stored_port;
    int chosen_type;
    int chosen_security;
    const char* typed_port;  // nullptr: the field as the dialog showed it
    int saved_port;
  } cases[] = {
      {kMailboxPop3, kAccountSecurityNone, 110, kImap4, kIncomingNone, nullptr, 143},
      {kMailboxImap4, kAccountSecurityNone, 143, kPop3, kIncomingNone, nullptr, 110},
      {kMailboxPop3, kAccountSecurityNone, 1110, kImap4, kIncomingNone, nullptr, 1110},  // the user's own port stays
      {kMailboxPop3, kAccountSecurityNone, 110, kImap4, kIncomingNone, "993", 993},
      {kMailboxImap4, kAccountSecurityNone, 110, kImap4, kIncomingNone, nullptr, 110},  // no switch, no move
      {kMailboxPop3, kAccountSecurityTls, 995, kPop3, kIncomingNone, nullptr, 110},
      {kMailboxImap4, kAccountSecurityTls, 993, kImap4, kIncomingStartTls, nullptr, 143},
      {kMailboxImap4, kAccountSecurityNone, 143, kImap4, kIncomingTls, nullptr, 993},
      {kMailboxPop3, kAccountSecurityTls, 995, kImap4, kIncomingTls, nullptr, 993},
  };
  // Each case stores a type, a security and a POP port, then chooses a protocol and incoming
  // security in the dialog. The port moves only when it equals the default for the stored
  // combination. For example, POP3 with TLS on 995 switched to none saves 110, while 1110 is no
  // default and stays. A typed 993 wins, and IMAP4 kept on 110 does not move because nothing
  // switched.
  for (const Case& c : cases) {
    PluginHarness harness;
    ASSERT_EQ(CreateByDialog(harness, "Home"), 0);
    MailboxAccount record{};
    ReadMailbox(&record, "Home");
    // UpdateMailbox stores the case's values first, so the dialog starts from them.
    record.Type = c.stored_type;
    record.Security = c.stored_security;
    record.POPport = c.stored_port;
    ASSERT_EQ(UpdateMailbox(record), 0);
    harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
      SelectRadio(items, count, c.chosen_type);
      SelectRadio(items, count, c.chosen_security);
      if (c.typed_port != nullptr) SetItemText(items, kPopPort, c.typed_port);
      return kOk;
    });
    ASSERT_EQ(EditMailbox(&record, false), 0);
    EXPECT_EQ(StoredMailboxInt("Home", "POPport"), c.saved_port) << c.stored_port << " -> " << c.chosen_type;
  }
}

TEST(MailboxDialogTest, SmtpPortFollowsItsSecurityAndAnAccountWithoutTheValueStaysClear) {
  PluginHarness harness;
  ASSERT_EQ(CreateByDialog(harness, "Home"), 0);
  MailboxAccount record{};
  ReadMailbox(&record, "Home");
  ASSERT_EQ(record.SMTPport, 465u);
  // Each pass chooses an SMTP security and expects its port: STARTTLS 587, none 25, TLS 465. Each
  // pass starts from the previous pass's port, which is that security's default and so moves.
  for (auto [button, port] : {std::pair{kSmtpStartTls, 587}, std::pair{kSmtpNone, 25}, std::pair{kSmtpTls, 465}}) {
    // The init-capture copies the binding, because a lambda cannot capture a structured binding
    // directly before C++20.
    harness.ui.AnswerDialog([&, button = button](FarDialogItem* items, int count) {
      SelectRadio(items, count, button);
      return kOk;
    });
    ASSERT_EQ(EditMailbox(&record, false), 0);
    EXPECT_EQ(StoredMailboxInt("Home", "SMTPport"), port);
  }
  // An account stored before the setting existed has no value: it reads as None.
  WriteInt(HKEY_CURRENT_USER_ROOT, MailboxesPath, "Old", "POPport", 110);
  MailboxAccount old{};
  ReadMailbox(&old, "Old");
  EXPECT_EQ(old.Security, kAccountSecurityNone);
  EXPECT_EQ(old.SMTPSecurity, kAccountSecurityNone);
}

TEST(MailboxDialogTest, MarkingDefaultClearsItInEveryOtherStoredMailbox) {
  PluginHarness harness;
  ASSERT_EQ(CreateByDialog(harness, "A", true), 0);
  ASSERT_EQ(CreateByDialog(harness, "B"), 0);
  // A second default stored behind the dialog's back, as another process might.
  ASSERT_EQ(CreateByDialog(harness, "C"), 0);
  // Writing straight to the store leaves both A and C marked as default.
  WriteInt(HKEY_CURRENT_USER_ROOT, MailboxesPath, "C", "Default", 1);

  MailboxAccount record{};
  ReadMailbox(&record, "B");
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    SetItemChecked(items, kDefault, true);
    return kOk;
  });
  // Saving B as the default clears the flag in both A and C, not only in the mailbox that the
  // dialog created as default.
  ASSERT_EQ(EditMailbox(&record, false), 0);
  EXPECT_EQ(StoredMailboxInt("A", "Default"), 0);
  EXPECT_EQ(StoredMailboxInt("B", "Default"), 1);
  EXPECT_EQ(StoredMailboxInt("C", "Default"), 0);
}

}  // namespace
}  // namespace corvane
