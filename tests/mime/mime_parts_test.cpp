// The parts folder and the content of every part, checked against the shapes mail
// really comes in: each fixture's parts are extracted byte for byte as Python's email
// package extracts them from the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/mime/parsed_message.h"
#include "plugin/mime/part_folder.h"

namespace corvane {
namespace {

// Binary mode keeps every byte, CR LF included, as it is stored, so parts can be compared byte for
// byte.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tests/mime/messages/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Decodes standard base64: each alphabet character adds six bits and each full eight bits emits
// the top byte. Characters outside the alphabet, such as '=' padding and line ends, are skipped.
// Example: "TQ==" gives T=19, then Q=16, so value=19<<6|16=1232 and bits=12; bits drops to 4 and
// the byte 1232>>4=77 is 'M'. The last four bits are dropped. Wrap-around of value does no harm,
// because only its low bits+8 bits are read.
std::string FromBase64(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    size_t at = kAlphabet.find(c);
    if (at == std::string::npos) continue;
    value = (value << 6) | static_cast<unsigned>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

// Section → decoded bytes, as Python's email package gives them.
std::map<std::string, std::string> PythonParts(const std::string& name) {
  // Each line the helper prints is a section name, a space, then the base64 of that part's bytes,
  // so binary parts survive a text pipe.
  std::string command = "/usr/bin/python3 " + std::string(CORVANE_SOURCE_DIR) + "/tests/mime/python_parts.py " +
                        std::string(CORVANE_SOURCE_DIR) + "/tests/mime/messages/" + name;
  std::map<std::string, std::string> parts;
  FILE* pipe = popen(command.c_str(), "r");
  // An empty map makes the caller's ASSERT_FALSE(expected.empty()) fail, so a helper that cannot
  // start is caught there.
  if (pipe == nullptr) return parts;
  char line[1 << 16];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t space = text.find(' ');
    // Lines without a space carry no part and are ignored.
    if (space == std::string::npos) continue;
    parts[text.substr(0, space)] = FromBase64(text.substr(space + 1));
  }
  pclose(pipe);
  return parts;
}

// Collects the parts without children depth first, in document order; a part with children is
// replaced by its leaves.
void Leaves(const MimePart& part, std::vector<const MimePart*>* out) {
  if (part.children.empty()) {
    out->push_back(&part);
    return;
  }
  for (const MimePart& child : part.children) Leaves(child, out);
}

// Gives the names the parts folder lists for this body, in folder order.
std::vector<std::string> Names(const MimePart& body) {
  std::vector<std::string> names;
  for (const PartEntry& entry : PartFolder(body)) names.push_back(entry.name);
  return names;
}

struct Shape {
  const char* file;
  std::vector<std::string> folder;
};

// For each fixture, the folder names must match first. Then each leaf's decoded content must equal
// Python's bytes under the same section. mixed.eml shows two rules: a repeated name gets " (2)"
// before its extension, and path separators are flattened.
TEST(MimeParts, FolderOfEveryShapeAndPartsAsPythonExtractsThem) {
  const Shape shapes[] = {
      {"alternative.eml", {"message.txt", "message.html"}},
      {"mixed.eml", {"message.txt", "отчёт.pdf", "bild ü.png", ".._.._etc_passwd", "bild ü (2).png"}},
      {"attached.eml", {"message.txt", "The report"}},
      {"html_only.eml", {"message.html"}},
      {"cp1251.eml", {"message.txt"}},
      {"broken_boundary.eml", {"message.txt"}},
      {"no_final_boundary.eml", {"message.txt", "data.bin"}},
  };
  for (const Shape& shape : shapes) {
    // Tags every failure below with the fixture's file name.
    SCOPED_TRACE(shape.file);
    ParsedMessage message(Fixture(shape.file));
    EXPECT_EQ(Names(message.Body()), shape.folder);
    std::map<std::string, std::string> expected = PythonParts(shape.file);
    ASSERT_FALSE(expected.empty());
    std::vector<const MimePart*> leaves;
    Leaves(message.Body(), &leaves);
    // Equal counts, together with each leaf's section being found, mean neither side has an extra
    // part. ASSERT here returns from the whole test, which skips the remaining fixtures.
    ASSERT_EQ(leaves.size(), expected.size());
    for (const MimePart* leaf : leaves) {
      SCOPED_TRACE(leaf->section);
      ASSERT_EQ(expected.count(leaf->section), 1u);
      EXPECT_EQ(message.Content(*leaf), expected[leaf->section]);
    }
  }
}

TEST(MimeParts, AttachedMessageIsAFolderOfItsOwnParts) {
  ParsedMessage message(Fixture("attached.eml"));
  // The second folder entry is the attached message; its single child is the inner message's body,
  // with its own folder.
  std::vector<PartEntry> outer = PartFolder(message.Body());
  ASSERT_EQ(outer.size(), 2u);
  ASSERT_EQ(outer[1].role, PartRole::kMessage);
  ASSERT_EQ(outer[1].part->children.size(), 1u);
  EXPECT_EQ(Names(outer[1].part->children[0]), (std::vector<std::string>{"message.txt", "figures.csv"}));
  // Copied out, the attached message is the bytes that stood in the message, its last
  // line ended (the line end before the outer boundary belongs to the boundary).
  const std::string whole = Fixture("attached.eml");
  // substr(begin, end - begin) stops before the LF that precedes "--OUT--"; the appended "\n"
  // gives the last line back its end.
  const size_t begin = whole.find("From: author@example.org");
  const size_t end = whole.find("\n--OUT--");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(message.MessageBytes(*outer[1].part), whole.substr(begin, end - begin) + "\n");
}

// Separators and reserved characters each become one '_'. A name that is empty or only dots
// becomes "_". Leading spaces and trailing dots are dropped. In "a\\b:c*?\"<>|.txt", the six
// characters after c give six underscores.
TEST(MimeParts, NamesFromMessagesAreSafeFileNames) {
  const struct {
    const char* given;
    const char* safe;
  } cases[] = {
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"a\\b:c*?\"<>|.txt", "a_b_c______.txt"},
      {"line\r\nbreak.txt", "line__break.txt"},
      {"  trailing dots...", "trailing dots"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.given), c.safe) << c.given;
  // 304 bytes must shrink to at most 200 and still end in ".pdf".
  std::string long_name = std::string(300, 'x') + ".pdf";
  std::string cut = SafeFileName(long_name);
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut.substr(cut.size() - 4), ".pdf");
  // A long name of two-byte letters is never cut inside a letter.
  std::string cyrillic;
  // 150 letters of two UTF-8 bytes make 300 bytes; an odd size would mean a letter was split.
  for (int i = 0; i < 150; ++i) cyrillic += "ж";
  std::string cut_cyrillic = SafeFileName(cyrillic);
  EXPECT_EQ(cut_cyrillic.size() % 2, 0u);
}

// Nesting far beyond the limit, and more parts than the limit, neither crash nor
// hang: the parts within the limits are there.
TEST(MimeParts, LimitsOnNestingAndNumberOfParts) {
  // Every level opens the next boundary and no level is ever closed: 2000 nested multiparts around
  // one text part.
  std::string deep = "Subject: deep\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n";
  const int levels = 2000;
  for (int i = 1; i <= levels; ++i) {
    deep += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) +
            "\r\n\r\n";
  }
  deep += "--b" + std::to_string(levels) + "\r\nContent-Type: text/plain\r\n\r\ninnermost\r\n";
  ParsedMessage nested(deep);
  int depth = 0;
  // Follows the first child down and counts levels; parsing must have stopped nesting at
  // kMimeMaxDepth.
  for (const MimePart* part = &nested.Body(); !part->children.empty(); part = &part->children[0]) ++depth;
  EXPECT_LE(depth, kMimeMaxDepth);

  std::string many = "Subject: many\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n";
  // 3000 one-byte parts: the count must stay under kMimeMaxParts, yet more than 100 shows that the
  // parts before the limit are kept.
  for (int i = 0; i < 3000; ++i) many += "--m\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n";
  many += "--m--\r\n";
  ParsedMessage wide(many);
  EXPECT_LT(wide.Body().children.size(), static_cast<size_t>(kMimeMaxParts));
  EXPECT_GT(wide.Body().children.size(), 100u);
}

}  // namespace
}  // namespace corvane
