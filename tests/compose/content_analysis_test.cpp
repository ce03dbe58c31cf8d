// What the analysis makes of a source: bits, kind and character set of files and of
// the editor text, with and without a header block.
#include <string>

#include <gtest/gtest.h>

#include "plugin/compose/content_analysis.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/outgoing_mail.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

// Russian prose well over a hundred bytes long; the cases write it in koi8-r and in Windows-1251
// and expect the analysis to name each set correctly.
const std::string kRussian =
    "Уважаемые коллеги, напоминаем, что заседание комиссии переносится на четверг. "
    "Просим подтвердить участие до среды.\n";

class AnalysisTest : public testing::Test {
 protected:
  // Every expectation below looks for koi8-r as the target set, even for a file that cannot be
  // read, so it comes from this default and not from the file.
  AnalysisTest() { CopyText(DefaultOutCharset, "koi8-r"); }
  void AnalyseFile(const std::string& content) {
    const std::string path = harness.dir.File("source");
    corvane_test::WriteFile(path, content);
    // Reset before each analysis so fields filled for the previous case cannot carry over into the
    // next one.
    message = OutgoingMessage{};
    AnalyseSource(panel.ForSending(), path.c_str(), &message);
  }

  corvane_test::PluginHarness harness;
  Corvane panel;
  OutgoingMessage message;
};

TEST_F(AnalysisTest, FilesGetTheirBitsKindAndSet) {
  const std::string ascii = "Plain words, tabs\tand\r\nline ends.\n";
  const std::string padding(3000, 'a');
  struct Case {
    const char* what;
    std::string content;
    int bits;
    int kind;
    std::string source;
  } cases[] = {
      {"plain ASCII", ascii, 7, kKindPlainText, "us-ascii"},
      {"empty", "", 7, kKindPlainText, "us-ascii"},
      {"HTML in any case", "<!doctype>\n<Html><body>x</body></html>\n", 7, kKindHtmlText, "us-ascii"},
      {"HTML past the sample", padding + "<HTML>", 7, kKindPlainText, "us-ascii"},
      {"a NUL far into the file", padding + std::string(1, '\0') + "x", 7, kKindAttachment, "us-ascii"},
      {"an ESC", "colour \x1b[1m\n", 7, kKindAttachment, "us-ascii"},
      {"koi8-r text", corvane_test::FromUtf8(kRussian, "KOI8-R"), 8, kKindPlainText, "koi8-r"},
      {"Windows-1251 text", corvane_test::FromUtf8(kRussian, "CP1251"), 8, kKindPlainText, "Windows-1251"},
      {"one high byte past the sample", padding + "\xE9", 8, kKindPlainText, ""},
      // The file is read in blocks of 64 KB.
      {"one high byte in the third block", std::string(140000, 'a') + "\xE9", 8, kKindPlainText, ""},
      {"a control byte at the very end of a block", std::string(65535, 'a') + "\x01" + padding, 7, kKindAttachment,
       "us-ascii"},
  };
  // Only a sample of the file's start decides HTML, so "<HTML>" after 3000 bytes stays plain text.
  // NUL, ESC, control and high bytes are found anywhere, across the 64 KB block edges. A high byte
  // the sample never sees gives 8 bits but an empty source set.
  for (const Case& c : cases) {
    AnalyseFile(c.content);
    EXPECT_EQ(message.Bits, c.bits) << c.what;
    EXPECT_EQ(message.Kind, c.kind) << c.what;
    EXPECT_STREQ(message.SourceCharset, c.source.c_str()) << c.what;
    EXPECT_STREQ(message.TargetCharset, "koi8-r") << c.what;
  }
}

TEST_F(AnalysisTest, AFileThatCannotBeReadKeepsTheDefaults) {
  message.Bits = 7;
  message.Kind = kKindPlainText;
  CopyText(message.SourceCharset, "us-ascii");
  // An unreadable file overrides what the message held: it becomes an 8-bit attachment with an
  // empty source set.
  AnalyseSource(panel.ForSending(), harness.dir.File("missing").c_str(), &message);
  EXPECT_EQ(message.Bits, 8);
  EXPECT_EQ(message.Kind, kKindAttachment);
  EXPECT_STREQ(message.SourceCharset, "");
  EXPECT_STREQ(message.TargetCharset, "koi8-r");
}

TEST_F(AnalysisTest, TheHeaderBlockIsReadOnlyWithSearchHeaderAndIsNotPartOfTheScan) {
  const std::string content = "%start%\nset %to% = a@example.org\nheader X-K = \xE9\n%end%\nplain body\n";
  // With SearchHeader off nothing is parsed from the block, so To stays empty and the body starts
  // at offset 0.
  SearchHeader = 0;
  AnalyseFile(content);
  EXPECT_STREQ(message.To, "");
  EXPECT_EQ(message.BodyStart, 0);
  EXPECT_EQ(message.Bits, 8) << "the block is body and its high byte counts";

  // With it on, the set line fills To and BodyStart becomes the byte offset of the first body
  // line. The block's high byte is no longer scanned.
  SearchHeader = 1;
  AnalyseFile(content);
  EXPECT_STREQ(message.To, "a@example.org");
  EXPECT_EQ(message.BodyStart, static_cast<int64_t>(content.find("plain")));
  EXPECT_EQ(message.Bits, 7) << "the file is scanned from the body on";
  EXPECT_EQ(message.Kind, kKindPlainText);
}

TEST_F(AnalysisTest, TheEditorTextIsScannedLineByLine) {
  SearchHeader = 1;
  harness.host.editor().SetText("%start%\r\nset %subj% = Hi\r\n%end%\r\n<html>\r\n");
  AnalyseSource(panel.ForSending(), nullptr, &message);
  EXPECT_STREQ(message.Subject, "Hi");
  EXPECT_EQ(message.BodyStart, 3);
  EXPECT_EQ(message.Bits, 7);
  EXPECT_EQ(message.Kind, kKindHtmlText);

  // The second editor text has no header block and is analysed into a fresh message.
  harness.host.editor().SetText(corvane_test::FromUtf8(kRussian, "KOI8-R") + "second line\n");
  message = OutgoingMessage{};
  AnalyseSource(panel.ForSending(), nullptr, &message);
  EXPECT_EQ(message.Bits, 8);
  EXPECT_EQ(message.Kind, kKindPlainText) << "line ends are not part of the scan";
  EXPECT_STREQ(message.SourceCharset, "koi8-r");
}

}  // namespace
}  // namespace corvane
