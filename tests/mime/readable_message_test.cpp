// The viewer's reading of a message: decoded header fields, the date in local time,
// the text in its character set, HTML as text, and the attachments with their sizes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plugin/mime/html_text.h"
#include "plugin/mime/parsed_message.h"
#include "plugin/mime/readable_message.h"
#include "tests/support/scoped_time_zone.h"

namespace corvane {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tests/mime/messages/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary ParsedMessage lives until ReadableMessage returns.
std::string Readable(const std::string& name) { return ReadableMessage(ParsedMessage(Fixture(name))); }

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(ReadableMessage, HeaderFieldsDecodedAndDateInLocalTime) {
  // Fixes the local zone so the converted Date line does not depend on the machine.
  corvane_test::ScopedTimeZone zone("Asia/Tokyo");
  std::string text = Readable("alternative.eml");
  // The field names are padded so that every value starts in the ninth column.
  EXPECT_TRUE(Has(text, "From:    Jürgen Müller <juergen@example.org>\n")) << text;
  EXPECT_TRUE(Has(text, "To:      Anna <anna@example.org>\n")) << text;
  EXPECT_TRUE(Has(text, "Cc:      Team <team@example.org>\n")) << text;
  // 09:30 at +0100 is 17:30 in Tokyo.
  EXPECT_TRUE(Has(text, "Date:    Tue, 1 Dec 2026 17:30:00\n")) << text;
  EXPECT_TRUE(Has(text, "Subject: Grüße aus Berlin\n")) << text;
  // The plain alternative, quoted-printable undone, soft line breaks joined.
  EXPECT_TRUE(Has(text, "schöne Grüße aus Berlin. Eine sehr lange Zeile, die weich umbrochen wurde.")) << text;
  // No tags and no Attachments section: the plain alternative was rendered and the HTML
  // alternative was not listed.
  EXPECT_FALSE(Has(text, "<p>")) << text;
  EXPECT_FALSE(Has(text, "Attachments")) << text;
}

TEST(ReadableMessage, TextInItsCharacterSetAndAttachmentsWithSizes) {
  std::string mixed = Readable("mixed.eml");
  EXPECT_TRUE(Has(mixed, "Subject: Привет\n")) << mixed;
  EXPECT_TRUE(Has(mixed, "Привет, мир! Проверка кодировки.")) << mixed;
  // Each attachment line is two spaces, the name, two spaces, then its size in bytes in
  // parentheses. Text before the first boundary is not shown.
  EXPECT_TRUE(Has(mixed, "Attachments:\n  отчёт.pdf  (779 bytes)\n  bild ü.png  (308 bytes)\n")) << mixed;
  EXPECT_FALSE(Has(mixed, "preamble")) << mixed;

  std::string cyrillic = Readable("cp1251.eml");
  EXPECT_TRUE(Has(cyrillic, "From:    Петр <petr@example.ru>")) << cyrillic;
  EXPECT_TRUE(Has(cyrillic, "Съешь же ещё этих мягких французских булок.")) << cyrillic;

  std::string forwarded = Readable("attached.eml");
  EXPECT_TRUE(Has(forwarded, "See the message below.")) << forwarded;
  // The attached message is listed under the name the folder gives it.
  EXPECT_TRUE(Has(forwarded, "  The report  (attached message, ")) << forwarded;
}

TEST(ReadableMessage, HtmlOnlyMessageAsReadableText) {
  std::string text = Readable("html_only.eml");
  EXPECT_TRUE(Has(text, "Заказ № 42")) << text;
  // A link appears as its text followed by the target in angle brackets.
  EXPECT_TRUE(Has(text, "Thank you & welcome.\nTrack it here <https://shop.example.com/t?id=42>.")) << text;
  EXPECT_FALSE(Has(text, "alert")) << text;
  EXPECT_FALSE(Has(text, "color")) << text;
  // This fails only when a '<' appears and no "<https" does.
  EXPECT_FALSE(Has(text, "<")  && !Has(text, "<https")) << text;
}

TEST(ReadableMessage, MalformedMessagesShowWhatCanBeShown) {
  // A body whose boundary was never declared is still shown as text.
  EXPECT_TRUE(Has(Readable("broken_boundary.eml"), "This text sits under a boundary that was never declared."));
  std::string cut = Readable("no_final_boundary.eml");
  EXPECT_TRUE(Has(cut, "The text arrives whole.")) << cut;
  EXPECT_TRUE(Has(cut, "  data.bin  (64 bytes)")) << cut;
  // No header block at all, and nothing at all.
  EXPECT_TRUE(Has(ReadableMessage(ParsedMessage("just some words\n")), "just some words"));
  // An empty message renders as one newline.
  EXPECT_EQ(ReadableMessage(ParsedMessage("")), "\n");
}

// Every result ends in one newline. Unknown names and out-of-range numeric references stay
// literal. Text after an unclosed tag is dropped.
TEST(HtmlText, EntitiesLinksAndBlocks) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"a&lt;b&gt;c &amp;&#65;&#x42; &euro;", "a<b>c &AB €\n"},
      {"<p>one</p><p>two</p>", "one\n\ntwo\n"},
      {"x<br>y<br/>z", "x\ny\nz\n"},
      {"<a href='mailto:a@b.c'>write</a>", "write <a@b.c>\n"},
      {"<ul><li>one<li>two</ul>", "* one\n* two\n"},
      {"<!-- hidden --><pre>  keep\n   this</pre>", "  keep\n   this\n"},
      {"broken <b tag never closes", "broken\n"},
      {"&unknown; &#99999999999;", "&unknown; &#99999999999;\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.html;
}

}  // namespace
}  // namespace corvane
