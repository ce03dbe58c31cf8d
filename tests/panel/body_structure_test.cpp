// BODYSTRUCTURE answers read into the parts tree: sections of nested parts and of an
// attached message, names in RFC 2231 pieces and RFC 2047 words, sizes and encodings,
// and answers that are not a body structure.
#include <string>

#include <gtest/gtest.h>

#include "plugin/mime/part_folder.h"
#include "plugin/net/imap_fetch_items.h"
#include "plugin/net/imap_value.h"
#include "plugin/panel/imap_body_structure.h"

namespace corvane {
namespace {

bool Structure(const std::string& text, MimePart* body) {
  const std::string response = "* 1 FETCH (BODYSTRUCTURE " + text + ")\r\nT OK\r\n";
  std::vector<ImapResponse> responses;
  ParseResponses(response.data(), static_cast<int64_t>(response.size()), ImapLimits{}, &responses);
  if (responses.empty()) return false;
  const ImapValue* value = FetchItem(responses[0], "BODYSTRUCTURE");
  return value != nullptr && BodyFromStructure(*value, body);
}

TEST(BodyStructure, SectionsNamesAndAttachedMessages) {
  MimePart body;
  ASSERT_TRUE(Structure(
      "((\"text\" \"plain\" (\"charset\" \"KOI8-R\") NIL NIL \"QUOTED-PRINTABLE\" 120 4 NIL NIL NIL NIL)"
      "(\"application\" \"pdf\" (\"name\" \"x.pdf\") NIL NIL \"base64\" 7800 NIL "
      "(\"attachment\" (\"filename*0*\" \"utf-8''%D0%BE%D1%82\" \"filename*1*\" \"%D1%87%D1%91%D1%82.pdf\")) NIL NIL)"
      "(\"message\" \"rfc822\" NIL NIL NIL \"7bit\" 300 (NIL \"=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\" NIL NIL NIL NIL NIL NIL "
      "NIL NIL) (\"text\" \"plain\" (\"charset\" \"us-ascii\") NIL NIL \"7bit\" 20 1 NIL NIL NIL NIL) 10 NIL NIL NIL "
      "NIL) \"mixed\" (\"boundary\" \"b\") NIL NIL NIL)",
      &body));
  EXPECT_EQ(body.type, "multipart/mixed");
  ASSERT_EQ(body.children.size(), 3u);
  EXPECT_EQ(body.children[0].section, "1");
  EXPECT_EQ(body.children[0].charset, "koi8-r");
  EXPECT_EQ(body.children[0].encoding, "quoted-printable");
  EXPECT_EQ(body.children[1].section, "2");
  EXPECT_EQ(body.children[1].size, 7800);
  EXPECT_TRUE(body.children[1].attachment);
  EXPECT_EQ(body.children[1].file_name, "отчёт.pdf");
  const MimePart& attached = body.children[2];
  EXPECT_EQ(attached.subject, "Grüße");
  ASSERT_EQ(attached.children.size(), 1u);
  // The body of an attached message that is not multipart is its section's first part.
  EXPECT_EQ(attached.children[0].section, "3.1");

  std::vector<std::string> names;
  for (const PartEntry& entry : PartFolder(body)) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"message.txt", "отчёт.pdf", "Grüße"}));
}

TEST(BodyStructure, SinglePartMessagesAndAnswersThatAreNone) {
  MimePart body;
  ASSERT_TRUE(Structure("(\"TEXT\" \"HTML\" (\"charset\" \"utf-8\") NIL NIL \"base64\" 44 1 NIL NIL NIL NIL)", &body));
  EXPECT_EQ(body.type, "text/html");
  EXPECT_EQ(body.section, "1");
  EXPECT_EQ(body.encoding, "base64");
  EXPECT_FALSE(Structure("NIL", &body));
  EXPECT_FALSE(Structure("()", &body));
  // Short lists and wrong kinds where fields belong are read as far as they go.
  EXPECT_TRUE(Structure("(\"image\")", &body));
  EXPECT_EQ(body.type, "image/octet-stream");
  EXPECT_TRUE(Structure("(((((\"a\" \"b\") \"x\") \"y\") \"z\") \"w\")", &body));
}

}  // namespace
}  // namespace corvane
