// Header blocks at the start of a text to be sent: the directives and their order,
// the refused and surplus lines, where the body begins in a file and in the editor,
// markers read afresh from the settings, and values converted from a detected set.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/char_tables.h"
#include "platform/code_page.h"
#include "platform/text_conversion.h"
#include "plugin/compose/message_template.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"
#include "tests/support/code_page_scope.h"
#include "tests/support/outgoing_mail.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::Crlf;

// Every parser call gets the panel's sending context. The record gathers results across calls
// until a test resets it.
class TemplateTest : public testing::Test {
 protected:
  // The record after the block at the start of the file, with the read position.
  void ReadFileBlock(const std::string& content, int64_t* position = nullptr) {
    // The file is opened "rb" so that a CR LF stays two bytes and read positions match offsets in
    // content.
    const std::string path = harness.dir.File("template.txt");
    corvane_test::WriteFile(path, content);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    // ASSERT inside a void helper only leaves the helper; the calling test carries on.
    ASSERT_TRUE(file);
    ReadHeaderBlock(panel.ForSending(), file.get(), &message);
    // The position is read after ReadHeaderBlock, so it shows where the parser left the file.
    if (position != nullptr) *position = ftello(file.get());
  }
  std::vector<std::string> Headers() const {
    std::vector<std::string> lines;
    for (int i = 0; i < message.ExtraHeaderCount; ++i) lines.push_back(message.ExtraHeaders[i].get());
    return lines;
  }
  std::vector<std::string> Attachments() const {
    std::vector<std::string> names;
    for (int i = 0; i < message.AttachmentCount; ++i) names.push_back(message.Attachments[i].get());
    return names;
  }

  corvane_test::PluginHarness harness;
  Corvane panel;
  OutgoingMessage message;
};

TEST_F(TemplateTest, AFileBlockSetsTheFieldsAndTheBodyBeginsAfterTheEndMarker) {
  // The same block is run with LF and with CR LF line ends; the record is reset for each pass.
  for (const char* line_end : {"\n", "\r\n"}) {
    message = OutgoingMessage{};
    // Blanks before the start marker, its case and any text after it are all accepted. A line that
    // is no directive is skipped. The header and attach values are trimmed, and the header turns
    // into "Name: value".
    std::string block = "  %START% of the template\n"
                        "set %to% = ann@example.org; Bob <bob@example.org>\n"
                        "set %subj% Minutes of Monday\n"
                        "this line means nothing\n"
                        "\theader X-Project = Falcon  \n"
                        "attach  minutes of monday.pdf \n"
                        "%end%\n";
    std::string body = ".Body begins here\nsecond line\n";
    std::string content = block + body;
    if (std::string(line_end) == "\r\n") content = Crlf(content);
    int64_t position = -1;
    ReadFileBlock(content, &position);
    EXPECT_STREQ(message.To, "ann@example.org; Bob <bob@example.org>");
    EXPECT_STREQ(message.Subject, "Minutes of Monday");
    EXPECT_EQ(Headers(), std::vector<std::string>{"X-Project: Falcon"});
    EXPECT_EQ(Attachments(), std::vector<std::string>{"minutes of monday.pdf"});
    // The body starts at the byte after the end marker's line ending. Here that is ".Body", whose
    // leading dot is kept. The offset is taken from the converted content, so it is right in both
    // passes.
    const int64_t body_start = static_cast<int64_t>(content.find(".Body"));
    EXPECT_EQ(message.BodyStart, body_start) << "line ends " << (line_end[1] ? "CRLF" : "LF");
    EXPECT_EQ(position, body_start) << "the file is left at the first body byte";
  }
}

TEST_F(TemplateTest, WithoutAStartMarkerTheWholeFileIsTheBody_WithoutAnEndMarkerNothingIs) {
  int64_t position = -1;
  // The start marker has to be the first line. Otherwise even a valid directive is not applied,
  // and the file is rewound to 0.
  ReadFileBlock("set %to% = a@x\n%end%\nbody\n", &position);
  EXPECT_STREQ(message.To, "");
  EXPECT_EQ(message.BodyStart, 0);
  EXPECT_EQ(position, 0);

  // A block with no end marker still applies its directives. BodyStart and the position both land
  // at the file size, so nothing is left as body.
  const std::string open_block = "%start%\nset %to% = a@x\nbody that is no body\n";
  ReadFileBlock(open_block, &position);
  EXPECT_STREQ(message.To, "a@x");
  EXPECT_EQ(message.BodyStart, static_cast<int64_t>(open_block.size()));
  EXPECT_EQ(position, static_cast<int64_t>(open_block.size()));

  // An empty file gives body start 0.
  message = OutgoingMessage{};
  ReadFileBlock("", &position);
  EXPECT_EQ(message.BodyStart, 0);
}

TEST_F(TemplateTest, DirectivesActInTheOrderOfTheirLines) {
  // The To value set here is what the first header line sees.
  CopyText(message.To, "old@example.org");
  // Each line acts on the record as it stands at that moment. X-Before sees the old To and the
  // still-empty subject. X-After sees the last values. Keywords and placeholders ignore case, and
  // blanks around "=" are optional. A placeholder it does not know, such as %other%, stays as
  // text. A header with no value gives "X-Empty: ".
  const char* lines[] = {
      "header X-Before = to %to% subj %SUBJ%",
      "SET %TO%=new@example.org",
      "set %cc%   =  c@example.org  ",
      "set %bcc%=b@example.org",
      "set %subj% = = the subject",  // one leading "=" goes
      "set %from% = nobody@example.org",
      "set %to% = newest@example.org",
      "header X-After = %to%/%cc%/%bcc%/%subj%/%other%",
      "header  X-Empty =",
      "attach",
  };
  for (const char* line : lines) ApplyDirective(panel.ForSending(), line, &message);
  EXPECT_STREQ(message.To, "newest@example.org");
  EXPECT_STREQ(message.CC, "c@example.org");
  EXPECT_STREQ(message.BCC, "b@example.org");
  EXPECT_STREQ(message.Subject, "= the subject");
  EXPECT_EQ(Headers(), (std::vector<std::string>{
                           "X-Before: to old@example.org subj ",
                           "X-After: newest@example.org/c@example.org/b@example.org/= the subject/%other%",
                           "X-Empty: ",
                       }));
  EXPECT_TRUE(Attachments().empty()) << "an attach line without a name adds nothing";
}

TEST_F(TemplateTest, RefusedHeaderNamesAndSurplusLinesAreDropped) {
  // Names are refused whatever their case, and so are names with a colon or a blank, lines with no
  // "=" and an empty name. None of these adds a header.
  const char* refused[] = {"header From = x",          "header TO = x",
                           "header cc = x",            "header Bcc = x",
                           "header SUBJECT = x",       "header Received = x",
                           "header MIME-Version = x",  "header content-type = x",
                           "header Content-Transfer-Encoding = x",
                           "header x-mailer = x",      "header X:Colon = x",
                           "header X Blank = x",       "header X-No-Equals",
                           "header = no name"};
  for (const char* line : refused) ApplyDirective(panel.ForSending(), line, &message);
  EXPECT_TRUE(Headers().empty());
  // One more header than the limit is offered. The first ten are kept, the last one being X-N9,
  // and the extra line is dropped. The 101 attach lines below behave the same way.
  for (int i = 0; i < 11; ++i) ApplyDirective(panel.ForSending(), ("header X-N" + std::to_string(i) + " = v").c_str(), &message);
  ASSERT_EQ(message.ExtraHeaderCount, kMaxExtraHeaders);
  EXPECT_STREQ(message.ExtraHeaders[9].get(), "X-N9: v");
  for (int i = 0; i < 101; ++i) ApplyDirective(panel.ForSending(), ("attach f" + std::to_string(i)).c_str(), &message);
  ASSERT_EQ(message.AttachmentCount, kMaxAttachments);
  EXPECT_STREQ(message.Attachments[99].get(), "f99");
}

TEST_F(TemplateTest, AHeaderNameThatCannotBeSentIsNamedOnceASend) {
  // Only the second line is named in the warning. From is refused without a word, and the line
  // with non-ASCII bytes in its name is dropped without being named.
  const std::string block = Crlf(
      "%start%\n"
      "header From = refused quietly\n"
      "header X Project = Falcon\n"
      "header X-Good = kept\n"
      "header X-Caf\xc3\xa9 = b\n"
      "%end%\nbody\n");
  ReadFileBlock(block);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"X-Good: kept"}));
  // One warning per send, whatever the number of bad lines. Its texts are message 13, message 268,
  // the first offending line and message 11.
  auto boxes = harness.ui.Questions();
  ASSERT_EQ(boxes.size(), 1u) << "one box for the send, not one per line";
  EXPECT_EQ(boxes[0]->flags, static_cast<uint32_t>(FMSG_WARNING));
  EXPECT_EQ(boxes[0]->texts, (std::vector<std::string>{harness.Msg(13), harness.Msg(268), "header X Project = Falcon",
                                                       harness.Msg(11)}));

  // The next file of the same send carries the same block: nothing more is shown.
  ReleaseOutgoingMessage(&message);
  // After ReleaseOutgoingMessage the warning is not shown again. Only ClearOutgoingMessage, which
  // starts a new send, allows it once more.
  ReadFileBlock(block);
  EXPECT_EQ(harness.ui.Questions().size(), 1u);

  // A new send tells again; the editor's block as a file's.
  ClearOutgoingMessage(&message);
  harness.host.editor().SetText("%start%\r\nheader X:Colon = v\r\n%end%\r\nbody");
  ReadEditorHeaderBlock(panel.ForSending(), &message);
  boxes = harness.ui.Questions();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1]->texts.at(2), "header X:Colon = v");
  EXPECT_EQ(message.BodyStart, 3);
}

TEST_F(TemplateTest, LongValuesAreCutToTheirFields) {
  const std::string value(700, 'v');
  // 700 characters are offered and only the first 511 are kept. For the header, the limit counts
  // the "X-Long: " prefix too.
  ApplyDirective(panel.ForSending(), ("set %subj% = " + value).c_str(), &message);
  EXPECT_EQ(std::string(message.Subject), value.substr(0, 511));
  ApplyDirective(panel.ForSending(), ("header X-Long = " + value).c_str(), &message);
  ASSERT_EQ(message.ExtraHeaderCount, 1);
  EXPECT_EQ(std::string(message.ExtraHeaders[0].get()), ("X-Long: " + value).substr(0, 511));
}

// The editor differs from a file when there is no end marker. The directives still apply, but
// BodyStart is 0, so the whole text is the body. A start marker that is not on the first line is
// ignored.
TEST_F(TemplateTest, EditorBlockSetsTheBodyStartLine_WithoutAnEndMarkerTheWholeTextIsTheBody) {
  harness.host.editor().SetText("%start%\r\nset %to% = a@x\r\n%end%\r\nHello\r\n");
  ReadEditorHeaderBlock(panel.ForSending(), &message);
  EXPECT_STREQ(message.To, "a@x");
  EXPECT_EQ(message.BodyStart, 3);

  message = OutgoingMessage{};
  harness.host.editor().SetText("%start%\r\nset %subj% = s\r\nHello\r\n");
  ReadEditorHeaderBlock(panel.ForSending(), &message);
  EXPECT_STREQ(message.Subject, "s");
  EXPECT_EQ(message.BodyStart, 0);

  message = OutgoingMessage{};
  harness.host.editor().SetText("Hello\r\n%start%\r\nset %subj% = s\r\n%end%\r\n");
  ReadEditorHeaderBlock(panel.ForSending(), &message);
  EXPECT_STREQ(message.Subject, "");
  EXPECT_EQ(message.BodyStart, 0);
}

TEST_F(TemplateTest, MarkersAreReadFromTheSettingsForEverySource) {
  // The markers are read from the common settings path at each parse, with no restart needed.
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "StartBlock", "#begin");
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "EndBlock", "#finish");
  ReadFileBlock("#BEGIN\nset %to% = a@x\n%end%\n#finish\nbody\n");
  EXPECT_STREQ(message.To, "a@x");
  // "#BEGIN" matches despite its case, and "%end%" is now an ordinary ignored line. The offset
  // adds up as 7 ("#BEGIN\n") + 15 + 6 + 8 ("#finish\n") = 36.
  EXPECT_EQ(message.BodyStart, 36);

  // Changing the start marker takes effect on the very next read, so "#begin" no longer opens a
  // block.
  WriteString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "StartBlock", "==");
  message = OutgoingMessage{};
  ReadFileBlock("#begin\nset %to% = a@x\n#finish\nbody\n");
  EXPECT_STREQ(message.To, "") << "the new start marker holds at once";
}

TEST_F(TemplateTest, ValuesInADetectedSetAreConvertedIntoTheConsoleCodePage) {
  const std::string subject = "Протокол заседания комиссии по расписанию поездов на будущую неделю";
  const std::string koi8 = corvane_test::FromUtf8(subject, "KOI8-R");
  // This runs under both console code pages. The KOI8-R bytes must be recognised as the set of
  // charset entry 2. Then the subject and header values must come out as the console's form of the
  // same text, while ASCII passes through unchanged.
  for (int page : {platform::kCp866CodePage, platform::kUtf8CodePage}) {
    const corvane_test::ScopedCodePage scope(page);
    message = OutgoingMessage{};
    const int detected = platform::DetectCharTable(koi8.data(), koi8.size());
    ASSERT_GE(detected, 0) << "the detector knows this koi8-r text";
    ASSERT_EQ(detected, panel.Charsets->Entries[2].TableNumber);
    ApplyDirective(panel.ForSending(), ("set %subj% = " + koi8).c_str(), &message);
    EXPECT_EQ(std::string(message.Subject), platform::Utf8ToConsole(subject)) << page;
    ApplyDirective(panel.ForSending(), ("header X-Note = " + koi8).c_str(), &message);
    ASSERT_EQ(message.ExtraHeaderCount, 1);
    EXPECT_EQ(std::string(message.ExtraHeaders[0].get()), "X-Note: " + platform::Utf8ToConsole(subject)) << page;
    ApplyDirective(panel.ForSending(), "set %to% = plain@example.org", &message);
    EXPECT_STREQ(message.To, "plain@example.org");
  }
  // On the UTF-8 page the text grows; where the field ends it is cut between letters.
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  std::string long_subject;
  while (long_subject.size() < kMessageTextSize) long_subject += subject + " ";
  message = OutgoingMessage{};
  ApplyDirective(panel.ForSending(), ("set %subj% = " + corvane_test::FromUtf8(long_subject, "KOI8-R")).c_str(),
                 &message);
  const std::string stored = message.Subject;
  // With two-byte letters, a cut that would split a letter drops one more byte. So at least
  // kMessageTextSize - 2 bytes remain, the text is still valid UTF-8, and it is a prefix of the
  // source.
  EXPECT_GE(stored.size(), kMessageTextSize - 2);
  EXPECT_TRUE(platform::IsValidUtf8(stored));
  EXPECT_EQ(long_subject.compare(0, stored.size(), stored), 0);
}

}  // namespace
}  // namespace corvane
