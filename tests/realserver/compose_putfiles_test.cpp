// Files copied into the plugin panel, sent to the real SMTP sink: each message as the
// sink stored it against the expected bytes, for every content kind, character sets,
// several files each way, a template, recipients in To, CC and BCC, both AUTH
// mechanisms, the saved copy, refusals and an unusable target set.
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/realserver/compose_sink.h"
#include "tests/support/code_page_scope.h"
#include "tests/support/log_entries.h"

namespace corvane_test {
namespace {

using host::SelectRadio;
using host::SetItemText;
using host::UiCall;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Registered during static initialisation so the sink runs before any test; the framework owns the
// object.
auto* const environment = testing::AddGlobalTestEnvironment(new SinkEnvironment);

// Items of the full send options dialog without UseCCFields.
enum Item {
  // Indexes of dialog items. Radios 6 to 10 pick the content kind and 11 to 15 the source set, 15
  // being "other" with its edit field at 16. Radios 17 to 20 pick the target set, 20 being "other"
  // with its edit field at 21. kAll and kAnalyseEach exist only when several files are sent,
  // giving dialogs of 38 and 39 items.
  kTo = 2, kSubject = 5, kKindPlain = 6, kKindHtml = 9, kKindAttachment = 8, kSourceOther = 15,
  kTargetKoi8 = 17, kTargetWindows = 18, kTargetSame = 19, kTargetOther = 20, kTargetEdit = 21,
  kSend = 22, kAll = 37, kAnalyseEach = 38,
};

// Long enough for the source-set analysis to recognise KOI8-R once converted.
const std::string kRussian =
    "Уважаемые коллеги, напоминаем, что заседание комиссии переносится на четверг.\n"
    "Просим подтвердить участие до среды.\n";

// "=?set?B?...?=" of the bytes: how a non-ASCII subject goes out.
std::string EncodedWord(const std::string& charset, const std::string& bytes) {
  // Sized for the encoding; appending c_str() stops at the first NUL, so any NUL left in the
  // buffer does not reach the word. Example: "Hi" in koi8-r gives "=?koi8-r?B?SGk=?=".
  std::string base64(corvane::Base64EncodedSize(bytes.size()), '\0');
  corvane::EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), base64.data(),
                        base64.size());
  return "=?" + charset + "?B?" + base64.c_str() + "?=";
}

// What a recipient's reader makes of a message: Python's email package with its
// current policy, printing the subject, the first recipient's display name, each
// part's file name and its text.
std::string AsAReaderShowsIt(const std::string& message, const std::string& prefix) {
  // The message and a script are written under the prefix. Python's stderr is merged into the
  // output, so a traceback becomes the returned text and shows up in the failed comparison. Parts
  // with no file name print None, and bytes content is decoded as UTF-8.
  const std::string file = prefix + ".eml";
  WriteFile(file, message);
  const std::string script =
      "import sys, email\n"
      "from email import policy\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
      "print('Subject:', m['subject'])\n"
      "print('To:', m['to'].addresses[0].display_name)\n"
      "for part in m.walk():\n"
      "    if part.get_content_maintype() == 'multipart': continue\n"
      "    name = part.get_filename()\n"
      "    content = part.get_content()\n"
      "    if isinstance(content, bytes): content = content.decode('utf-8')\n"
      "    print('File:', name)\n"
      "    print(content, end='')\n";
  WriteFile(prefix + ".py", script);
  std::string out;
  FILE* pipe = popen(("/usr/bin/python3 '" + prefix + ".py' '" + file + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return "cannot run python3";
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  pclose(pipe);
  return out;
}

class PutFilesTest : public SinkTest {
 protected:
  void Open() {
    // The account has to exist before the panel opens, since opening reads the accounts.
    AddSendingAccount(account);
    ASSERT_TRUE(harness.host.panel().Open());
  }
  std::string Source(const std::string& name, const std::string& content) {
    const std::string path = harness.dir.File(name);
    WriteFile(path, content);
    return path;
  }
  // PutFiles with the files as the host hands them; items keep what the plugin left.
  int Put(const std::vector<std::string>& paths) {
    items.clear();
    for (const std::string& path : paths) {
      PluginPanelItem item{};
      item.FindData.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
      // The size is taken from the file's contents into the low 32 bits only; the test files are
      // far below that limit.
      item.FindData.nFileSizeLow = static_cast<uint32_t>(ReadFile(path).size());
      corvane::CopyText(item.FindData.cFileName, path.c_str());
      item.Flags = PPIF_SELECTED;
      items.push_back(item);
    }
    return harness.host.panel().PutFiles(items);
  }
  // Answers the next send options dialog: recipients and subject typed, a radio of the
  // target set chosen (0 keeps the preselected one), closed with `exit`.
  void AnswerOptions(const std::string& to, const std::string& subject, int target = 0, int exit = kSend) {
    // Captured by value because the lambda runs later, inside Put, after this function has
    // returned.
    harness.ui.AnswerDialog([=](FarDialogItem* items, int count) {
      SetItemText(items, kTo, to);
      SetItemText(items, kSubject, subject);
      if (target != 0) SelectRadio(items, count, target);
      return exit;
    });
  }
  bool Selected(size_t i) const { return (items[i].Flags & PPIF_SELECTED) != 0; }
  std::vector<const UiCall*> Dialogs() const { return harness.ui.Calls(UiCall::kDialog); }
  // Scans `count` items from `first` and returns the index of the selected one, or -1. For
  // example, (dialog, 11, 5) looks at the source-set radios 11 to 15.
  static int SelectedRadio(const UiCall* dialog, int first, int count) {
    for (int i = first; i < first + count; ++i) {
      if (dialog->items[static_cast<size_t>(i)].Param.Selected) return i;
    }
    return -1;
  }

  std::vector<PluginPanelItem> items;
};

TEST_F(PutFilesTest, APlainAsciiFileGoesAs7BitUsAscii) {
  Open();
  const std::string path = Source("notes.txt", "Hello, world.\n.A line with a dot\nLast line.\n");
  AnswerOptions("ann@example.org", "Plain", kTargetSame);
  EXPECT_EQ(Put({path}), 1);
  // The plugin clears the selection flag of a sent file; refused sends leave it set.
  EXPECT_FALSE(Selected(0)) << "a sent file is no longer selected";

  ASSERT_EQ(Dialogs().size(), 1u);
  const UiCall* dialog = Dialogs()[0];
  EXPECT_EQ(dialog->items.size(), 37u) << "one file: neither extra button";
  EXPECT_EQ(dialog->help, "SendOptions");
  char title[512];
  corvane::FormatText(title, sizeof(title), harness.Msg(72).c_str(), path.c_str());
  EXPECT_STREQ(dialog->items[0].Data, title);
  // The kind, source-set and target-set radios are preselected from the file's analysis and the
  // settings before any answer changes them.
  EXPECT_EQ(SelectedRadio(dialog, kKindPlain, 5), kKindPlain);
  EXPECT_EQ(SelectedRadio(dialog, 11, 5), 12) << "us-ascii";
  EXPECT_EQ(SelectedRadio(dialog, kTargetKoi8, 4), kTargetKoi8) << "DefaultOutCharset";

  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].mail_from, "sender@corvane.test");
  EXPECT_THAT(stored[0].rcpt_to, ElementsAre("ann@example.org"));
  // The default account does no AUTH, so the sink records no login.
  EXPECT_EQ(stored[0].login, "");
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: ann@example.org\n", "Plain",
                 "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n") +
                Crlf("Hello, world.\n.A line with a dot\nLast line.\n\n"));
}

TEST_F(PutFilesTest, AKoi8TextGoesAsKoi8AndAsWindows1251) {
  Open();
  const std::string koi8 = FromUtf8(kRussian, "KOI8-R");
  const std::string path = Source("letter.txt", koi8);
  const std::string subject = "Заседание";
  // Dialog text is in the console page, so the UTF-8 subject is converted before it is typed.
  AnswerOptions("ann@example.org", platform::Utf8ToConsole(subject));
  ASSERT_EQ(Put({path}), 1);
  // The first send keeps the preselected target, koi8-r, so the body passes unchanged. The second
  // picks Windows-1251, so both the body and the encoded subject are converted to that set.
  EXPECT_EQ(SelectedRadio(Dialogs()[0], 11, 5), 13) << "the analysis found koi8-r";
  AnswerOptions("ann@example.org", platform::Utf8ToConsole(subject), kTargetWindows);
  ASSERT_EQ(Put({path}), 1);

  auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: ann@example.org\n", EncodedWord("koi8-r", FromUtf8(subject, "KOI8-R")),
                 "Content-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: 8bit\n") +
                Crlf(koi8 + "\n"));
  EXPECT_EQ(Comparable(stored[1].content),
            Head("To: ann@example.org\n", EncodedWord("Windows-1251", FromUtf8(subject, "CP1251")),
                 "Content-Type: text/plain; charset=Windows-1251\nContent-Transfer-Encoding: 8bit\n") +
                Crlf(FromUtf8(kRussian, "CP1251") + "\n"));
}

TEST_F(PutFilesTest, AFileHoldingHtmlGoesAsTextHtml) {
  Open();
  const std::string html = "<HTML><body>\n<p>Hi</p>\n</body></HTML>\n";
  AnswerOptions("ann@example.org", "Page", kTargetSame);
  ASSERT_EQ(Put({Source("page.htm", html)}), 1);
  EXPECT_EQ(SelectedRadio(Dialogs()[0], kKindPlain, 5), kKindHtml);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: ann@example.org\n", "Page",
                 "Content-Type: text/html; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n") +
                Crlf(html + "\n"));
}

TEST_F(PutFilesTest, ABinaryFileGoesAsABase64Attachment) {
  Open();
  std::string bytes;
  // 114 bytes with a NUL make the file binary. 114 bytes are 38 groups of three, giving 152 Base64
  // characters: two full 76-character lines.
  for (int i = 0; i < 114; ++i) bytes += static_cast<char>((i * 73 + 5) & 0xFF);
  bytes[3] = '\0';
  AnswerOptions("ann@example.org", "Binary");
  ASSERT_EQ(Put({Source("data.bin", bytes)}), 1);
  EXPECT_EQ(SelectedRadio(Dialogs()[0], kKindPlain, 5), kKindAttachment);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  const std::string lines = Base64Lines(bytes);
  ASSERT_EQ(lines.size(), 76 + 2 + 76 + 2 + 2u) << "two full lines and an empty one";
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: ann@example.org\n", "Binary",
                 "Content-Type: application/octet-stream; name=\"data.bin\"\nContent-Transfer-Encoding: Base64\n"
                 "Content-Disposition: attachment; filename=\"data.bin\"\n") +
                lines + "\r\n");
}

TEST_F(PutFilesTest, ThreeFilesAsThreeMessagesWithTheAllFilesButton) {
  Open();
  const std::vector<std::string> paths = {Source("a.txt", "first\n"), Source("b.htm", "<html>second</html>\n"),
                                          Source("c.txt", "third\n")};
  // Answer 1 to the how-to-send question means one message per file; kAll then applies the first
  // file's options to every file, so the HTML file also goes as plain text.
  harness.ui.AnswerMessage(1);  // one message per file
  AnswerOptions("ann@example.org", "Each", kTargetSame, kAll);
  ASSERT_EQ(Put(paths), 1);
  ASSERT_EQ(Dialogs().size(), 1u) << "no dialog after the first";
  EXPECT_EQ(Dialogs()[0]->items.size(), 38u) << "the all-files button, no analyse-each without SearchHeader";
  const auto questions = harness.ui.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0]->texts, (std::vector<std::string>{"", harness.Msg(160), harness.Msg(161), harness.Msg(162)}));
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  const char* bodies[] = {"first\n", "<html>second</html>\n", "third\n"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Comparable(stored[i].content),
              Head("To: ann@example.org\n", "Each",
                   "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n") +
                  Crlf(std::string(bodies[i]) + "\n"))
        << "every file with the first one's kind and sets: " << i;
    EXPECT_FALSE(Selected(i));
  }
}

TEST_F(PutFilesTest, ThreeFilesWithTheAnalyseEachButtonGetTheirOwnKindsAndBlocks) {
  // With SearchHeader on, the analyse-each button appears and each file is analysed afresh: its
  // own kind, its own header block and the default target set.
  corvane::SearchHeader = 1;
  Open();
  const std::string koi8 = FromUtf8(kRussian, "KOI8-R");
  const std::vector<std::string> paths = {
      Source("a.txt", "first\n"), Source("b.htm", "<html>second</html>\n"),
      Source("c.txt", "%start%\nset %to% = carl@example.org\nset %subj% = Own subject\n%end%\n" + koi8)};
  harness.ui.AnswerMessage(1);
  AnswerOptions("ann@example.org", "Each", kTargetSame, kAnalyseEach);
  ASSERT_EQ(Put(paths), 1);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0]->items.size(), 39u);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: ann@example.org\n", "Each",
                 "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n") +
                Crlf("first\n\n"));
  EXPECT_EQ(Comparable(stored[1].content),
            Head("To: ann@example.org\n", "Each",
                 "Content-Type: text/html; charset=koi8-r\nContent-Transfer-Encoding: 7bit\n") +
                Crlf("<html>second</html>\n\n"))
      << "the second file's own kind, and the target set back at DefaultOutCharset";
  EXPECT_THAT(stored[2].rcpt_to, ElementsAre("carl@example.org"));
  EXPECT_EQ(Comparable(stored[2].content),
            Head("To: carl@example.org\n", "Own subject",
                 "Content-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: 8bit\n") +
                Crlf(koi8 + "\n"))
      << "the third file's header block and its own set";
}

TEST_F(PutFilesTest, ThreeFilesAsOneMultipartMessageWithoutATextPart) {
  Open();
  // The empty third file still becomes an attachment part, one with no Base64 lines.
  const std::vector<std::string> paths = {Source("one.txt", "one\n"), Source("two.bin", std::string("\0\1\2", 3)),
                                          Source("three.txt", "")};
  // Answer 0 means one message with the files attached, which opens a smaller 15-item dialog where
  // item 13 sends.
  harness.ui.AnswerMessage(0);  // one message, files attached
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    EXPECT_EQ(count, 15);
    SetItemText(items, 2, "ann@example.org");
    SetItemText(items, 5, "Three files");
    return 13;
  });
  ASSERT_EQ(Put(paths), 1);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0]->items[8].Param.Selected, 1) << "koi8-r, the DefaultOutCharset";
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  std::string expected =
      Head("To: ann@example.org\n", "Three files", "Content-Type: multipart/mixed; boundary=\"BOUNDARY\"\n") +
      "This is a MIME multipart message generated by Corvane.\r\n";
  const char* names[] = {"one.txt", "two.bin", "three.txt"};
  const std::string contents[] = {"one\n", std::string("\0\1\2", 3), ""};
  // Every file, text files included, goes as a Base64 attachment, and there is no text part before
  // them.
  for (int i = 0; i < 3; ++i) {
    expected += Crlf(std::string("\n--BOUNDARY\nContent-Type: application/octet-stream; name=\"") + names[i] +
                     "\"\nContent-Transfer-Encoding: Base64\nContent-Disposition: attachment; filename=\"" + names[i] +
                     "\"\n\n") +
                Base64Lines(contents[i]);
  }
  expected += "--BOUNDARY--\r\n\r\n";
  EXPECT_EQ(Comparable(stored[0].content), expected);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Selected(i));
}

TEST_F(PutFilesTest, ATemplateSetsRecipientsSubjectAHeaderAndAnAttachment) {
  corvane::SearchHeader = 1;
  Open();
  const std::string attachment = Source("minutes.bin", "MINUTES");
  // The subject line has no '=' and is still read, %to% inside a header value is replaced by the
  // recipients, and the attach line adds a part after the template's own text.
  const std::string path = Source("template.txt", "%start%\n"
                                                  "set %to% = ann@example.org;bob@example.org\n"
                                                  "set %subj% Minutes of Monday\n"
                                                  "header X-Project = Falcon for %to%\n"
                                                  "attach " + attachment + "\n"
                                                  "%end%\n"
                                                  "Body of the template.\n");
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    EXPECT_STREQ(items[kTo].Data, "ann@example.org;bob@example.org");
    EXPECT_STREQ(items[kSubject].Data, "Minutes of Monday");
    SelectRadio(items, count, kTargetSame);
    return static_cast<int>(kSend);
  });
  ASSERT_EQ(Put({path}), 1);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_THAT(stored[0].rcpt_to, ElementsAre("ann@example.org", "bob@example.org"));
  // With two recipients the To header is folded into one address per continuation line.
  EXPECT_EQ(Comparable(stored[0].content),
            Head("To: \n ann@example.org;\n bob@example.org\n", "Minutes of Monday",
                 "Content-Type: multipart/mixed; boundary=\"BOUNDARY\"\n",
                 "X-Project: Falcon for ann@example.org;bob@example.org\n") +
                Crlf("This is a MIME multipart message generated by Corvane.\n"
                     "\n--BOUNDARY\n"
                     "Content-Type: text/plain; charset=us-ascii\n"
                     "Content-Transfer-Encoding: 7bit\n"
                     "\n"
                     "Body of the template.\n"
                     "\n--BOUNDARY\n"
                     "Content-Type: application/octet-stream; name=\"minutes.bin\"\n"
                     "Content-Transfer-Encoding: Base64\n"
                     "Content-Disposition: attachment; filename=\"minutes.bin\"\n"
                     "\n") +
                Base64Lines("MINUTES") + "--BOUNDARY--\r\n\r\n");
}

TEST_F(PutFilesTest, SeveralRecipientsAndADisplayName) {
  Open();
  const std::string path = Source("a.txt", "x\n");
  AnswerOptions("ann@example.org;bob@example.org", "Two", kTargetSame);
  ASSERT_EQ(Put({path}), 1);
  AnswerOptions("Ann Example <ann@example.org>", "One", kTargetSame);
  ASSERT_EQ(Put({path}), 1);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_THAT(stored[0].rcpt_to, ElementsAre("ann@example.org", "bob@example.org"));
  EXPECT_THAT(stored[0].content, HasSubstr("\r\nTo: \r\n ann@example.org;\r\n bob@example.org\r\nSubject: Two\r\n"));
  EXPECT_THAT(stored[1].rcpt_to, ElementsAre("ann@example.org"));
  // The display name stays in the header while RCPT carries only the address.
  EXPECT_THAT(stored[1].content, HasSubstr("\r\nTo: Ann Example <ann@example.org>\r\nSubject: One\r\n"));
}

TEST_F(PutFilesTest, CopyAndBlindCopyRecipientsOnlyWithUseCCFields) {
  corvane::UseCCFields = 1;
  Open();
  const std::string path = Source("a.txt", "x\n");
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    // UseCCFields gives 43 items: To, CC, BCC and subject at 2, 5, 8 and 11, with Send at 28. The
    // blind copy is a recipient but never appears in the content.
    EXPECT_EQ(count, 43);
    SetItemText(items, 2, "ann@example.org");
    SetItemText(items, 5, "carl@example.org");
    SetItemText(items, 8, "dora@example.org");
    SetItemText(items, 11, "Copies");
    return 28;
  });
  ASSERT_EQ(Put({path}), 1);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_THAT(stored[0].rcpt_to, ElementsAre("ann@example.org", "carl@example.org", "dora@example.org"));
  EXPECT_THAT(stored[0].content, HasSubstr("\r\nTo: ann@example.org\r\nCC: carl@example.org\r\nSubject: Copies\r\n"));
  EXPECT_THAT(stored[0].content, Not(HasSubstr("dora")));

  // Off, copies a template names are neither recipients nor written.
  corvane::UseCCFields = 0;
  corvane::SearchHeader = 1;
  const std::string with_copies =
      Source("b.txt", "%start%\nset %cc% = carl@example.org\nset %bcc% = dora@example.org\n%end%\nx\n");
  AnswerOptions("ann@example.org", "No copies");
  ASSERT_EQ(Put({with_copies}), 1);
  stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_THAT(stored[1].rcpt_to, ElementsAre("ann@example.org"));
  EXPECT_THAT(stored[1].content, Not(HasSubstr("carl")));
  EXPECT_THAT(stored[1].content, Not(HasSubstr("CC:")));
}

TEST_F(PutFilesTest, AuthLoginAndAuthPlainAccounts) {
  // A second sink offering only PLAIN; the first account's sink offers LOGIN as well, and the
  // plugin uses LOGIN there.
  SmtpSink plain_only("sender", "sink pass", "PLAIN");
  ASSERT_TRUE(plain_only.Start()) << plain_only.error();
  corvane::DebugSession = 1;
  account.use_auth = true;
  account.smtp_login = "sender";
  account.smtp_password = "sink pass";
  SendingAccount plain = account;
  plain.name = "Plain only";
  plain.smtp_port = plain_only.port();
  AddSendingAccount(plain);
  // With two mailboxes each Put asks through a menu first, so a menu answer is queued before each
  // send.
  Open();  // two mailboxes: each send asks which
  const std::string path = Source("a.txt", "x\n");
  harness.ui.AnswerMenu(0);  // "Outbox": LOGIN and PLAIN offered
  AnswerOptions("ann@example.org", "Login");
  ASSERT_EQ(Put({path}), 1);
  harness.ui.AnswerMenu(1);  // "Plain only"
  AnswerOptions("ann@example.org", "Plain");
  ASSERT_EQ(Put({path}), 1);

  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].login, "sender");
  auto plain_stored = plain_only.Received();
  ASSERT_EQ(plain_stored.size(), 1u);
  EXPECT_EQ(plain_stored[0].login, "sender");
  // DebugSession writes the session log beside the module. The PLAIN credentials appear only as
  // "*", and the password never appears.
  const std::string log = LogEntries(ReadFile(harness.BesideModule("out")));
  EXPECT_THAT(log, HasSubstr("|AUTH LOGIN\r\n"));
  EXPECT_THAT(log, HasSubstr("|AUTH PLAIN *\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("sink pass")));
}

TEST_F(PutFilesTest, TheSavedCopyIsWhatTheSinkReceived) {
  corvane::SaveMessages = 1;
  corvane::CopyText(corvane::SaveDir, harness.dir.path().c_str());
  Open();
  AnswerOptions("ann@example.org", "Copy", kTargetSame);
  // Lines of dots only and lines starting with two dots check that dot handling on the wire does
  // not change the saved copy.
  ASSERT_EQ(Put({Source("a.txt", "..two dots\n.\nthe end\n")}), 1);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(ReadFile(harness.dir.File("00000001.MSG")), stored[0].content);
}

TEST_F(PutFilesTest, AFileOfManyMegabytesWithDotLinesArrivesWholeAndIsTheSavedCopy) {
  corvane::SaveMessages = 1;
  corvane::CopyText(corvane::SaveDir, harness.dir.path().c_str());
  // Lines of every length up to 200, a dot line every few, LF and CR LF line ends.
  std::string text, lines;
  // Runs until the text reaches 4 MiB (4 << 20 bytes). Every fifth line begins with a dot, every
  // eleventh has one before the number, and every third ends in CR LF. lines holds the same lines,
  // always with CR LF. For i = 0 the line is "..0" with CR LF.
  for (int i = 0; text.size() < (size_t{4} << 20); ++i) {
    const std::string line = (i % 5 == 0 ? "." : "") + std::string(static_cast<size_t>(i % 200), 'x') +
                             (i % 11 == 0 ? "." : "") + std::to_string(i);
    text += line + (i % 3 == 0 ? "\r\n" : "\n");
    lines += line + "\r\n";
  }
  Open();
  AnswerOptions("ann@example.org", "Large", kTargetSame);
  ASSERT_EQ(Put({Source("large.txt", text)}), 1);
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  const std::string& content = stored[0].content;
  // The first empty line ends the head; everything after it must equal the file's lines plus one
  // empty line.
  const size_t body = content.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos);
  EXPECT_TRUE(content.compare(body + 4, std::string::npos, lines + "\r\n") == 0)
      << "the body is the file's lines with CR LF, no dot lost or added";
  EXPECT_TRUE(ReadFile(harness.dir.File("00000001.MSG")) == content) << "the saved copy is what the sink stored";
}

TEST_F(PutFilesTest, ARefusedRecipientSendsNoDataAndQuits) {
  corvane::DebugSession = 1;
  Open();
  // The second address is one the sink refuses, so the session ends with QUIT before DATA.
  AnswerOptions("ann@example.org;refused@example.org", "Refused", kTargetSame);
  EXPECT_EQ(Put({Source("a.txt", "x\n")}), -1);
  // The refusal leaves the file selected.
  EXPECT_TRUE(Selected(0)) << "the file stays selected";
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(65)});
  EXPECT_THAT(Stored(), IsEmpty());
  const std::string log = LogEntries(ReadFile(harness.BesideModule("out")));
  EXPECT_THAT(log, HasSubstr("|RCPT TO:<refused@example.org>\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("DATA")));
  EXPECT_THAT(log, HasSubstr("|QUIT\r\n"));
}

TEST_F(PutFilesTest, ARefusedEndOfDataLeavesNoSavedCopy) {
  corvane::SaveMessages = 1;
  corvane::SearchHeader = 1;
  corvane::CopyText(corvane::SaveDir, harness.dir.path().c_str());
  Open();
  AnswerOptions("ann@example.org", "Refuse me", kTargetSame);
  // The header this block adds makes the sink refuse the end of data, and then no saved copy may
  // be written.
  EXPECT_EQ(Put({Source("a.txt", "%start%\nheader X-Sink-Refuse = yes\n%end%\nx\n")}), -1);
  EXPECT_TRUE(Selected(0));
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(69)});
  EXPECT_THAT(Stored(), IsEmpty());
  EXPECT_FALSE(FileExists(harness.dir.File("00000001.MSG")));
}

// A UTF-8 file with a Cyrillic name and a subject with an emoji, once as text without
// conversion and once as an attachment, read back as a recipient's reader reads it.
TEST_F(PutFilesTest, AUtf8FileWithANonAsciiNameAndSubjectReadsRightInAMailReader) {
  // The UTF-8 page makes the UTF-8 literals valid console text, both in the dialog and in the file
  // name.
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  Open();
  const std::string text = "Привет, мир! Grüße 😀\nВторая строка.\n";
  const std::string path = Source("Отчёт за май.txt", text);
  const std::string subject = "Отчёт — café 😀";
  AnswerOptions("Анна Петрова <ann@example.org>", subject, kTargetSame);
  ASSERT_EQ(Put({path}), 1);
  // The analysis finds no listed set and picks "other", with "utf-8" in its edit field.
  EXPECT_EQ(SelectedRadio(Dialogs()[0], 11, 5), kSourceOther) << "the analysis found utf-8";
  EXPECT_STREQ(Dialogs()[0]->items[kSourceOther + 1].Data, "utf-8");
  harness.ui.AnswerDialog([&](FarDialogItem* items, int count) {
    SetItemText(items, kTo, "Анна Петрова <ann@example.org>");
    SetItemText(items, kSubject, subject);
    SelectRadio(items, count, kKindAttachment);
    return static_cast<int>(kSend);
  });
  ASSERT_EQ(Put({path}), 1);

  auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_THAT(stored[0].content, HasSubstr("Content-Type: text/plain; charset=utf-8\r\n"));
  for (const SinkMessage& message : stored) {
    // Every header line is ASCII: nothing raw 8-bit for a reader to guess at.
    const std::string head = message.content.substr(0, message.content.find("\r\n\r\n"));
    for (char c : head) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << head;
  }
  // The non-ASCII file name goes in percent-encoded UTF-8 form, keeping the head all ASCII.
  EXPECT_THAT(stored[1].content, HasSubstr("filename*=utf-8''%D0%9E%D1%82%D1%87%D1%91%D1%82%20"));
  // As text, the body gets the added empty line; as an attachment, the reader gets the file's text
  // exactly.
  EXPECT_EQ(AsAReaderShowsIt(stored[0].content, harness.dir.File("reader0")),
            "Subject: " + subject + "\nTo: Анна Петрова\nFile: None\n" + text + "\n");
  EXPECT_EQ(AsAReaderShowsIt(stored[1].content, harness.dir.File("reader1")),
            "Subject: " + subject + "\nTo: Анна Петрова\nFile: Отчёт за май.txt\n" + text);
}

TEST_F(PutFilesTest, ANonAsciiMailboxNeedsAServerThatAnnouncesSmtpUtf8) {
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  Open();
  // A non-ASCII mailbox name needs a server that announces SMTPUTF8, which this sink does not, so
  // sending stops with the message naming the address.
  AnswerOptions("анна@example.org", "Hello");
  EXPECT_EQ(Put({Source("a.txt", "x\n")}), -1);
  char expected[512];
  corvane::FormatText(expected, sizeof(expected), harness.Msg(390).c_str(), "анна@example.org");
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{expected});
  EXPECT_THAT(Stored(), IsEmpty());
}

TEST_F(PutFilesTest, AnUnusableTargetSetSendsNothing) {
  Open();
  harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
    SetItemText(items, kTo, "ann@example.org");
    SelectRadio(items, count, kTargetOther);
    // The target set name is not one the converter knows, so sending fails with a single error and
    // the dialog does not open again.
    SetItemText(items, kTargetEdit, "nonesuch-8");
    return static_cast<int>(kSend);
  });
  EXPECT_EQ(Put({Source("a.txt", "x\n")}), -1);
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(104)});
  EXPECT_EQ(Dialogs().size(), 1u) << "the dialog is not shown again";
  EXPECT_THAT(Stored(), IsEmpty());
  EXPECT_TRUE(Selected(0));
}

TEST_F(PutFilesTest, CancelAndEscSendNothing_DirectoriesAreSkipped) {
  Open();
  const std::string a = Source("a.txt", "x\n");
  // Item 23 is Cancel. The two-file Put that follows has no answer queued for its how-to-send
  // question, which then ends as Esc.
  harness.ui.AnswerDialog(23);  // Cancel
  EXPECT_EQ(Put({a}), -1);
  EXPECT_EQ(Put({a, Source("b.txt", "y\n")}), -1) << "Esc to the question of how";
  PluginPanelItem folder{};
  folder.FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  corvane::CopyText(folder.FindData.cFileName, harness.dir.path().c_str());
  folder.Flags = PPIF_SELECTED;
  items = {folder};
  // A folder is skipped without a dialog and counts as success; the dialog count stays at the one
  // from Cancel.
  EXPECT_EQ(harness.host.panel().PutFiles(items), 1);
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_THAT(Stored(), IsEmpty());
}

}  // namespace
}  // namespace corvane_test
