// Large bodies against the scripted peer: a file is read in blocks, and whatever falls
// on the edge of a block (a dot line, a CR LF cut in two, a CR alone, a line longer
// than 998 characters, a line of exactly 998) must arrive as the same bytes as the
// text's lines sent one by one, and the saved copy must be those lines unstuffed.
// Base64 text converted with iconv across block edges arrives as the whole text
// converted at once.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/compose/body_writer.h"
#include "plugin/compose/message_builder.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/outgoing_mail.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::Crlf;
using corvane_test::ScriptedPeer;

// The body as its lines sent one at a time: LF, CR LF and a CR alone end a line, a
// line goes in pieces of 998 characters (an empty line as one empty piece), a piece
// starting with "." gets another in front, and every piece ends with CR LF. In UTF-8
// text a piece ends before a character it cannot hold whole.
std::string LineByLine(const std::string& text, bool utf8 = false) {
  std::string out;
  auto emit = [&](const std::string& piece) {
    if (!piece.empty() && piece[0] == '.') out += '.';
    out += piece + "\r\n";
  };
  for (size_t at = 0; at < text.size();) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string line = text.substr(at, end - at);
    if (line.empty()) emit(line);
    for (size_t piece = 0; piece < line.size();) {
      size_t length = std::min(kBodyLineMax, line.size() - piece);
      auto continues = [&](size_t at) {
        return at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80;
      };
      while (utf8 && continues(piece + length)) --length;
      emit(line.substr(piece, length));
      piece += length;
    }
    at = end;
    if (at < text.size()) at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  }
  return out;
}

std::string Unstuffed(const std::string& stuffed) {
  std::string out;
  for (size_t at = 0; at < stuffed.size();) {
    const size_t end = stuffed.find("\r\n", at) + 2;
    out += stuffed.substr(at + (stuffed[at] == '.' ? 1 : 0), end - at - (stuffed[at] == '.' ? 1 : 0));
    at = end;
  }
  return out;
}

size_t LineCount(const std::string& data) {
  size_t count = 0;
  for (size_t at = 0; (at = data.find("\r\n", at)) != std::string::npos; at += 2) ++count;
  return count;
}

// Where two long texts part, with a little of each around it.
std::string FirstDifference(const std::string& expected, const std::string& got) {
  size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  if (at == expected.size() && at == got.size()) return "";
  const size_t from = at < 40 ? 0 : at - 40;
  return "they part at byte " + std::to_string(at) + " of " + std::to_string(expected.size()) + " expected, " +
         std::to_string(got.size()) + " got; expected " + testing::PrintToString(expected.substr(from, 80)) +
         ", got " + testing::PrintToString(got.substr(from, 80));
}

// A text of `blocks` source blocks with `feature` written across every block edge, at
// a shift that changes from edge to edge so that each of its bytes, and the places
// between them, meet an edge; ordinary lines (some starting with ".") between.
std::string TextWithFeatureOnEdges(const std::string& feature, int blocks) {
  std::string text;
  int filler = 0;
  for (int edge = 1; edge <= blocks; ++edge) {
    const size_t shift = static_cast<size_t>(edge) % (feature.size() + 2);
    const size_t target = static_cast<size_t>(edge) * kSourceBlock - shift;
    while (text.size() + 100 < target) {
      ++filler;
      const std::string dot = filler % 7 == 0 ? "." : "";
      text += dot + std::string(static_cast<size_t>(filler % 61), 'w') + std::to_string(filler) + "\n";
    }
    if (text.size() < target) text += std::string(target - text.size() - 1, 'p') + "\n";
    text += feature;
  }
  return text + "the end";
}

class BodyBlocksTest : public testing::Test {
 protected:
  BodyBlocksTest() {
    Timeout = 30;
    SaveMessages = 1;
    CopyText(SaveDir, harness.dir.path().c_str());
    corvane_test::AddSendingAccount(corvane_test::SendingAccount{});
    panel = std::make_unique<Corvane>();
    panel->CurrentMailbox = &panel->MailboxList[0];
  }

  void Prepare(OutgoingMessage* message, int kind, int bits) {
    CopyText(message->To, "ann@example.org");
    CopyText(message->Subject, "Big");
    message->Kind = kind;
    message->Bits = bits;
    CopyText(message->SourceCharset, "us-ascii");
    CopyText(message->TargetCharset, "us-ascii");
  }

  // Sends the file and checks that the peer got `head` (as many lines as it has, the
  // date unchecked) followed by exactly `body`, and that the saved copy is the message
  // unstuffed.
  void SendAndCompare(OutgoingMessage* message, const std::string& file, const std::string& head,
                      const std::string& body) {
    ScriptedPeer peer;
    peer.set_expect_limit_ms(20000);
    panel->CurrentMailbox->SMTPport = static_cast<uint32_t>(peer.port());
    peer.Send("220 peer ready\r\n").ExpectPrefix("HELO ").Send("250 hello\r\n");
    peer.ExpectPrefix("MAIL FROM:").Send("250 ok\r\n").ExpectPrefix("RCPT TO:").Send("250 ok\r\n");
    peer.Expect("DATA\r\n").Send("354 go on\r\n");
    for (size_t i = LineCount(head); i > 0; --i) peer.ExpectPrefix("");
    peer.ExpectBytes(body + "\r\n.\r\n").Send("250 stored\r\n").Expect("QUIT\r\n").Send("221 bye\r\n");
    peer.Start();
    ++sent_;
    EXPECT_EQ(SendMessage(panel->ForSending(), message, file.c_str(), 0), 0)
        << testing::PrintToString(harness.ui.Errors());
    const bool script_kept = peer.Finish().empty();  // its failure would print megabytes
    EXPECT_TRUE(script_kept);

    const std::string received = peer.received();
    const size_t data = received.find("DATA\r\n") + 6;
    const size_t head_end = received.find("\r\n\r\n", data);
    ASSERT_NE(head_end, std::string::npos);
    const size_t body_start = head_end + 4;
    EXPECT_EQ(corvane_test::Comparable(received.substr(data, body_start - data)), head);
    const std::string got = received.substr(body_start, received.size() - body_start);
    EXPECT_EQ(FirstDifference(body + "\r\n.\r\nQUIT\r\n", got), "");

    char name[32];
    FormatText(name, sizeof(name), "%08d.MSG", sent_);
    const std::string copy = corvane_test::ReadFile(harness.dir.File(name));
    const size_t copy_body = copy.find("\r\n\r\n") + 4;
    EXPECT_EQ(FirstDifference(Unstuffed(body) + "\r\n", copy.substr(copy_body)), "") << "the saved copy";
  }

  std::string Source(const std::string& name, const std::string& content) {
    const std::string path = harness.dir.File(name);
    corvane_test::WriteFile(path, content);
    return path;
  }

  corvane_test::PluginHarness harness;
  std::unique_ptr<Corvane> panel;
  int sent_ = 0;
};

TEST_F(BodyBlocksTest, TextLinesCutByBlockEdgesArriveAsTheLinesSentOneByOne) {
  const std::string head = Crlf(
      "Date: <date>\nFrom: Test Sender <sender@corvane.test>\nReply-To: Test Sender <sender@corvane.test>\n"
      "To: ann@example.org\nSubject: Big\nX-Mailer: Corvane v0.1 (build 1)\nMime-Version: 1.0\n"
      "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n\n");
  struct Case {
    const char* what;
    std::string feature;
  } cases[] = {
      {"dot lines, the dot at the end of one block", ".\n..\n.x\n"},
      {"a CR LF cut between two blocks", "x\r\ny\r\n"},
      {"a CR alone before a dot line", "x\r.\r..\r"},
      {"CR LF, CR, LF and an empty CR line mixed", "a\r\n\rb\n\r\r\nc\r"},
      {"a line longer than 998 across an edge", std::string(2500, 'l') + "\n"},
      {"a dot line of 2000 characters", "." + std::string(1999, 'd') + "\r\n"},
      {"exactly 998, its CR LF on the edge", std::string(998, 'm') + "\r\n"},
      {"two full pieces, then a CR alone and CR LF", std::string(2 * 998, 'n') + "\r\r\n"},
      {"a full piece followed by a dot line", std::string(998, 'o') + "\n.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutgoingMessage message;
    Prepare(&message, kKindPlainText, 7);
    const std::string text = TextWithFeatureOnEdges(c.feature, 40);
    SendAndCompare(&message, Source("big.txt", text), head, LineByLine(text));
  }
}

TEST_F(BodyBlocksTest, Utf8LinesLongerThan998AreCutBetweenCharactersAcrossBlockEdges) {
  const std::string head = Crlf(
      "Date: <date>\nFrom: Test Sender <sender@corvane.test>\nReply-To: Test Sender <sender@corvane.test>\n"
      "To: ann@example.org\nSubject: Big\nX-Mailer: Corvane v0.1 (build 1)\nMime-Version: 1.0\n"
      "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n");
  // Two-, three- and four-byte characters after one ASCII byte, so that the cuts at 998
  // bytes and the block edges fall inside them.
  std::string line = "a";
  for (int i = 0; i < 300; ++i) line += "\xD0\xB6\xE2\x82\xAC\xF0\x9F\x98\x80";
  OutgoingMessage message;
  Prepare(&message, kKindPlainText, 8);
  CopyText(message.SourceCharset, "utf-8");
  CopyText(message.TargetCharset, "utf-8");
  const std::string text = TextWithFeatureOnEdges(line + "\n", 12);
  SendAndCompare(&message, Source("big.txt", text), head, LineByLine(text, true));
}

TEST_F(BodyBlocksTest, Base64BodiesOfManyBlocksArriveAsTheirLines) {
  // Blocks are read in whole lines of 57 bytes: the sizes put the end of the file on a
  // block edge, just after one and inside a line.
  constexpr size_t kBlock = (kSourceBlock / kBase64Block + 1) * kBase64Block;
  for (size_t size : {2 * kBlock, 2 * kBlock + 1, 3 * kBlock - 1, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    OutgoingMessage message;
    Prepare(&message, kKindAttachment, 8);
    const std::string head = Crlf(
        "Date: <date>\nFrom: Test Sender <sender@corvane.test>\nReply-To: Test Sender <sender@corvane.test>\n"
        "To: ann@example.org\nSubject: Big\nX-Mailer: Corvane v0.1 (build 1)\nMime-Version: 1.0\n"
        "Content-Type: application/octet-stream; name=\"big.bin\"\nContent-Transfer-Encoding: Base64\n"
        "Content-Disposition: attachment; filename=\"big.bin\"\n\n");
    SendAndCompare(&message, Source("big.bin", bytes), head, corvane_test::Base64Lines(bytes));
  }
}

TEST_F(BodyBlocksTest, Base64TextOfManyBlocksIsConvertedIntoTheTargetSet) {
  const std::string russian = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80";
  std::string lines, one_line;
  for (int i = 0; lines.size() < 3 * kSourceBlock; ++i) lines += russian + " " + std::to_string(i) + "\n";
  for (int i = 0; one_line.size() < 3 * kSourceBlock; ++i) one_line += russian + " ";
  struct Case {
    const char* what;
    const char* source_set;
    const char* target_set;
    std::string text;  // in the source set
    std::string sent;  // in the target set
  } cases[] = {
      {"UTF-8 lines into KOI8-R", "utf-8", "koi8-r", lines, corvane_test::FromUtf8(lines, "KOI8-R")},
      {"one UTF-8 line of three blocks into KOI8-R", "utf-8", "koi8-r", one_line,
       corvane_test::FromUtf8(one_line, "KOI8-R")},
      {"KOI8-R lines into UTF-8", "koi8-r", "utf-8", corvane_test::FromUtf8(lines, "KOI8-R"), lines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutgoingMessage message;
    Prepare(&message, kKindPlainBase64, 8);
    CopyText(message.SourceCharset, c.source_set);
    CopyText(message.TargetCharset, c.target_set);
    const std::string head = Crlf(
        "Date: <date>\nFrom: Test Sender <sender@corvane.test>\nReply-To: Test Sender <sender@corvane.test>\n"
        "To: ann@example.org\nSubject: Big\nX-Mailer: Corvane v0.1 (build 1)\nMime-Version: 1.0\n"
        "Content-Type: text/plain; charset=" + std::string(c.target_set) + "\nContent-Transfer-Encoding: Base64\n\n");
    SendAndCompare(&message, Source("big.txt", c.text), head, corvane_test::Base64Lines(c.sent));
  }
}

}  // namespace
}  // namespace corvane
