// The message builder on the wire, against the scripted peer: the header block in its
// order, dot-stuffing of every line whatever its line end, Base64 and text line
// lengths, file names made safe for part headers, the To header without To
// recipients, values that would add lines refused before anything is sent, and
// messages abandoned at the first failed step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/compose/message_builder.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/outgoing_mail.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::Comparable;
using corvane_test::Crlf;
using corvane_test::ScriptedPeer;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Counts CRLF pairs only: "a\r\nb\r\n" gives 2, and a final piece with no CRLF is not counted.
size_t LineCount(const std::string& data) {
  size_t count = 0;
  for (size_t at = 0; (at = data.find("\r\n", at)) != std::string::npos; at += 2) ++count;
  return count;
}

// An SMTP server for one message of `data` (as it must arrive: stuffed, the final dot
// line left out) to `recipients` recipients.
void ServeOneMessage(ScriptedPeer& peer, int recipients, const std::string& data) {
  // Scripts one whole SMTP dialogue in order: greeting, HELO, MAIL FROM with the account's
  // address, one accepted RCPT per recipient, DATA, the data lines, the end dot, then QUIT.
  peer.Send("220 peer ready\r\n").ExpectPrefix("HELO ").Send("250 hello\r\n");
  peer.ExpectPrefix("MAIL FROM:<sender@corvane.test>").Send("250 ok\r\n");
  for (int i = 0; i < recipients; ++i) peer.ExpectPrefix("RCPT TO:<").Send("250 ok\r\n");
  peer.Expect("DATA\r\n").Send("354 go on\r\n");
  // Each empty-prefix expectation accepts any one line, so only the number of lines before ".\r\n"
  // is fixed here; their content is compared afterwards through DataOf.
  for (size_t i = LineCount(data); i > 0; --i) peer.ExpectPrefix("");
  peer.Expect(".\r\n").Send("250 stored\r\n").Expect("QUIT\r\n").Send("221 bye\r\n");
}

// The message data as the peer received it, without the final dot line.
std::string DataOf(const std::string& received) {
  // Takes everything after the first "DATA\r\n" up to and including the CRLF before the last
  // "\r\n.\r\n". For "DATA\r\nx\r\n.\r\n" start is 0 and end is 7, so substr(6, 3) gives "x\r\n".
  // Without both markers in that order it returns a message that names what arrived, so the
  // comparison fails visibly.
  const size_t start = received.find("DATA\r\n");
  const size_t end = received.rfind("\r\n.\r\n");
  if (start == std::string::npos || end == std::string::npos || end < start) return "<no data in: " + received + ">";
  return received.substr(start + 6, end + 2 - start - 6);
}

// The header block of a plain text message of the default record.
std::string PlainHead(const std::string& extra = "") {
  // The Date value is written as <date>, the form that SendExpecting compares against. The
  // trailing "\n" after `extra` is the blank line that closes the header block.
  return Crlf("Date: <date>\n"
              "From: Test Sender <sender@corvane.test>\n"
              "Reply-To: Test Sender <sender@corvane.test>\n"
              "To: ann@example.org\n"
              "Subject: Test\n"
              "X-Mailer: Corvane v0.1 (build 1)\n"
              "Mime-Version: 1.0\n"
              "Content-Type: text/plain; charset=us-ascii\n"
              "Content-Transfer-Encoding: 7bit\n" +
              extra + "\n");
}

// Each test gets a sending account that points at its own scripted peer's port, a panel whose
// first mailbox is current, and a one-recipient plain text message in us-ascii with 7 bits. Tests
// change that mailbox and message directly.
class BuilderTest : public testing::Test {
 protected:
  BuilderTest() {
    Timeout = 5;
    peer.set_expect_limit_ms(3000);
    corvane_test::SendingAccount account;
    account.smtp_port = peer.port();
    corvane_test::AddSendingAccount(account);
    panel = std::make_unique<Corvane>();
    panel->CurrentMailbox = &panel->MailboxList[0];
    CopyText(message.To, "ann@example.org");
    CopyText(message.Subject, "Test");
    message.Kind = kKindPlainText;
    message.Bits = 7;
    CopyText(message.SourceCharset, "us-ascii");
    CopyText(message.TargetCharset, "us-ascii");
  }
  // Every status window opened while sending must be gone by the end of each test.
  ~BuilderTest() override { EXPECT_TRUE(harness.ui.screen().empty()) << "every status window was taken away"; }

  std::string Source(const std::string& name, const std::string& content) {
    const std::string path = harness.dir.File(name);
    corvane_test::WriteFile(path, content);
    return path;
  }
  // Sends the file (null: the editor text) to a server that expects `data`.
  void SendExpecting(const char* file, int recipients, const std::string& data) {
    ServeOneMessage(peer, recipients, data);
    peer.Start();
    EXPECT_EQ(SendMessage(panel->ForSending(), &message, file, 0), 0) << testing::PrintToString(harness.ui.Errors());
    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(Comparable(DataOf(peer.received())), data);
    // After a send the panel's SMTP session must be released.
    EXPECT_FALSE(panel->Sending.Smtp) << "the session is released with the message";
  }

  corvane_test::PluginHarness harness;
  ScriptedPeer peer;
  std::unique_ptr<Corvane> panel;
  OutgoingMessage message;
};

// UseCCFields makes the CC line appear. The two To recipients are folded onto continuation lines
// that start with a space, the single CC stays on one line, the Organization line follows CC, and
// the extra headers come last in the order they were added.
TEST_F(BuilderTest, TheHeaderBlockInItsOrder) {
  UseCCFields = 1;
  CopyText(panel->CurrentMailbox->Organisation, "Corvane Tests");
  CopyText(message.To, "Ann Example <ann@example.org>;bob@example.org");
  CopyText(message.CC, "carl@example.org");
  CopyText(message.BCC, "dora@example.org");
  CopyText(message.Subject, "Order");
  AddExtraHeader(&message, "X-Project: Falcon");
  AddExtraHeader(&message, "X-Second: 2");
  const std::string file = Source("order.txt", "Hello\n");
  // Four recipients: two from To, one from CC and one from BCC.
  SendExpecting(file.c_str(), 4,
                Crlf("Date: <date>\n"
                     "From: Test Sender <sender@corvane.test>\n"
                     "Reply-To: Test Sender <sender@corvane.test>\n"
                     "To: \n"
                     " Ann Example <ann@example.org>;\n"
                     " bob@example.org\n"
                     "CC: carl@example.org\n"
                     "Organization: Corvane Tests\n"
                     "Subject: Order\n"
                     "X-Mailer: Corvane v0.1 (build 1)\n"
                     "Mime-Version: 1.0\n"
                     "Content-Type: text/plain; charset=us-ascii\n"
                     "Content-Transfer-Encoding: 7bit\n"
                     "X-Project: Falcon\n"
                     "X-Second: 2\n"
                     "\n"
                     "Hello\n"
                     "\n"));
  const std::string received = peer.received();
  // BCC gets its own RCPT TO like every other recipient; it is only kept out of the data.
  for (const char* rcpt : {"RCPT TO:<ann@example.org>\r\n", "RCPT TO:<bob@example.org>\r\n",
                           "RCPT TO:<carl@example.org>\r\n", "RCPT TO:<dora@example.org>\r\n"}) {
    EXPECT_THAT(received, HasSubstr(rcpt));
  }
  EXPECT_THAT(DataOf(received), Not(HasSubstr("dora"))) << "BCC never appears in the headers";
}

// With To empty and only BCC, the header still carries "To: undisclosed-recipients:;", and one
// RCPT is made, for the BCC address.
TEST_F(BuilderTest, WithoutToTheHeaderBlockStaysWellFormed) {
  UseCCFields = 1;
  message.To[0] = '\0';
  CopyText(message.BCC, "dora@example.org");
  SendExpecting(Source("a.txt", "x\n").c_str(), 1,
                corvane_test::Crlf("Date: <date>\n"
                                   "From: Test Sender <sender@corvane.test>\n"
                                   "Reply-To: Test Sender <sender@corvane.test>\n"
                                   "To: undisclosed-recipients:;\n"
                                   "Subject: Test\n"
                                   "X-Mailer: Corvane v0.1 (build 1)\n"
                                   "Mime-Version: 1.0\n"
                                   "Content-Type: text/plain; charset=us-ascii\n"
                                   "Content-Transfer-Encoding: 7bit\n"
                                   "\n"
                                   "x\n\n"));
}

TEST_F(BuilderTest, WithoutToButWithCcTheCcLineStandsForTheRecipients) {
  UseCCFields = 1;
  message.To[0] = '\0';
  CopyText(message.CC, "carl@example.org;dan@example.org");
  // ServeOneMessage uses this text only for its line count; the real header is checked by the
  // substring tests below.
  ServeOneMessage(peer, 2,
                  Crlf("Date: <date>\nFrom: x\nReply-To: x\nCC: \n carl@example.org;\n dan@example.org\nSubject: Test\n"
                       "X-Mailer: x\nMime-Version: 1.0\nContent-Type: x\nContent-Transfer-Encoding: x\n\nx\n\n"));
  peer.Start();
  EXPECT_EQ(SendMessage(panel->ForSending(), &message, Source("a.txt", "x\n").c_str(), 0), 0);
  EXPECT_THAT(peer.Finish(), IsEmpty());
  const std::string head = DataOf(peer.received());
  EXPECT_THAT(head, HasSubstr("Reply-To: Test Sender <sender@corvane.test>\r\nCC: \r\n carl@example.org;\r\n "
                              "dan@example.org\r\nSubject: Test\r\n"));
  // The CC line sits where To would be, and no To line is written at all.
  EXPECT_THAT(head, Not(HasSubstr("\r\nTo:")));
}

// The source mixes LF, CRLF and lone CR line ends. "\r\r\n" reads as two line ends, giving "end"
// and then an empty line. Each line that begins with a dot gets one more, and every line end goes
// out as CRLF. With SaveMessages on, a copy is written to SaveDir as 00000001.MSG.
TEST_F(BuilderTest, EveryLineThatBeginsWithADotIsStuffedWhateverItsLineEnd) {
  SaveMessages = 1;
  CopyText(SaveDir, harness.dir.path().c_str());
  // The extra header is stuffed as well: it goes out as "..X-Dotted".
  AddExtraHeader(&message, ".X-Dotted: yes");
  const std::string file = Source("dots.txt", ".\n..\r\n.x\ra\r\n.\r.\n\nend\r\r\n");
  const std::string body = "..\r\n...\r\n..x\r\na\r\n..\r\n..\r\n\r\nend\r\n\r\n";
  SendExpecting(file.c_str(), 1, PlainHead("..X-Dotted: yes\n") + body + "\r\n");
  const std::string copy = corvane_test::ReadFile(harness.dir.File("00000001.MSG"));
  EXPECT_EQ(Comparable(copy), PlainHead(".X-Dotted: yes\n") + ".\r\n..\r\n.x\r\na\r\n.\r\n.\r\n\r\nend\r\n\r\n\r\n")
      << "the copy is the message without the stuffing";
}

// A null file sends the editor text. Its last line, "plain", has no line end and still goes out
// with CRLF.
TEST_F(BuilderTest, EditorLinesAreStuffedToo) {
  harness.host.editor().SetText(".\r\n..x\r\nplain");
  harness.host.editor().SetFileName("/home/ann/draft.txt");
  SendExpecting(nullptr, 1, PlainHead() + "..\r\n...x\r\nplain\r\n\r\n");
}

// 998 is the SMTP line limit without the CRLF. 2500 a's become 998 + 998 + 504; 998 b's stay as
// one line with no empty piece after them; 999 c's become 998 + "c".
TEST_F(BuilderTest, TextLinesAreSentInPiecesOf998Characters) {
  const std::string a(2500, 'a'), b(998, 'b'), c(999, 'c');
  const std::string file = Source("long.txt", a + "\n" + b + "\r\n" + c + "\n");
  SendExpecting(file.c_str(), 1,
                PlainHead() + a.substr(0, 998) + "\r\n" + a.substr(998, 998) + "\r\n" + a.substr(1996) + "\r\n" + b +
                    "\r\n" + c.substr(0, 998) + "\r\nc\r\n\r\n");
}

// "a" plus 600 two-byte letters is 1201 bytes. "a" plus 498 letters is 997 bytes, and one more
// letter would pass 998, so the cut falls there and 102 letters (204 bytes) remain. In the KOI8-R
// target case the cut stays after the same 498 letters. In the last case, 998 KOI8-R bytes become
// 1995 UTF-8 bytes, split into 997 + 998.
TEST_F(BuilderTest, ALongLineIsNeverCutInsideAUtf8Character) {
  const std::string zhe = "\xD0\xB6";  // a Cyrillic letter, two bytes in UTF-8
  const std::string zhe_koi8 = corvane_test::FromUtf8(zhe, "KOI8-R");
  auto times = [](const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
  };
  struct Case {
    const char* what;
    const char* source_set;
    const char* target_set;
    bool from_editor;
    std::string text;
    std::string body;  // as sent, before the end of the data
  } cases[] = {
      {"UTF-8 sent as it is", "utf-8", "utf-8", false, "a" + times(zhe, 600) + "\n",
       "a" + times(zhe, 498) + "\r\n" + times(zhe, 102) + "\r\n"},
      {"an editor line of UTF-8", "", "utf-8", true, "a" + times(zhe, 600),
       "a" + times(zhe, 498) + "\r\n" + times(zhe, 102) + "\r\n"},
      {"UTF-8 converted to KOI8-R", "utf-8", "koi8-r", false, "a" + times(zhe, 600) + "\n",
       "a" + times(zhe_koi8, 498) + "\r\n" + times(zhe_koi8, 102) + "\r\n"},
      {"KOI8-R converted to UTF-8", "koi8-r", "utf-8", false, "a" + times(zhe_koi8, 997) + "\n",
       "a" + times(zhe, 498) + "\r\n" + times(zhe, 499) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A peer serves one dialogue, so each case starts its own server and points the current
    // mailbox's SMTP port at it.
    ScriptedPeer server;
    server.set_expect_limit_ms(3000);
    panel->CurrentMailbox->SMTPport = static_cast<uint32_t>(server.port());
    message.Bits = 8;
    CopyText(message.SourceCharset, c.source_set);
    CopyText(message.TargetCharset, c.target_set);
    ServeOneMessage(server, 1, PlainHead() + c.body + "\r\n");
    server.Start();
    std::string file;
    if (c.from_editor) {
      harness.host.editor().SetText(c.text);
      harness.host.editor().SetFileName("/home/ann/draft.txt");
    } else {
      file = Source("long.txt", c.text);
    }
    EXPECT_EQ(SendMessage(panel->ForSending(), &message, c.from_editor ? nullptr : file.c_str(), 0), 0);
    EXPECT_THAT(server.Finish(), IsEmpty());
    const std::string data = DataOf(server.received());
    // Only the body is compared: everything after the first blank line.
    EXPECT_EQ(data.substr(data.find("\r\n\r\n") + 4), c.body + "\r\n");
  }
}

// The dot count varies with i % 97 and the number's length, so line lengths vary and block
// boundaries fall at many different places within a line.
TEST_F(BuilderTest, ATextOfManyBlocksArrivesWholeWithEveryDotLineStuffed) {
  // The text travels in blocks of 64 KB and more, which end inside lines and between a
  // line's added dot and the rest of it: every line must still arrive stuffed, in order.
  std::string text, sent;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "." + std::string(static_cast<size_t>(i % 97), 'x') + std::to_string(i);
    text += line + "\n";
    sent += "." + line + "\r\n";
  }
  // Makes sure the text really spans more than two data blocks; otherwise the test would prove
  // nothing about block edges.
  ASSERT_GT(sent.size(), 2 * SMTP::kDataBlock);
  SendExpecting(Source("dots.txt", text).c_str(), 1, PlainHead() + sent + "\r\n");
}

// 57 bytes fill exactly one 76-character line. A body whose size is a multiple of 57, including 0,
// ends with an empty line; 56 bytes make 19 padded groups of 4, one 76-character line; 115 leaves
// one byte, four characters.
TEST_F(BuilderTest, Base64BodiesEndWithALineShorterThan76Characters) {
  struct Case {
    size_t bytes;
    std::vector<size_t> lengths;
  } cases[] = {{0, {0}}, {56, {76}}, {57, {76, 0}}, {114, {76, 76, 0}}, {115, {76, 76, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ScriptedPeer server;
    server.set_expect_limit_ms(3000);
    panel->CurrentMailbox->SMTPport = static_cast<uint32_t>(server.port());
    std::string bytes;
    // A fixed byte pattern that covers values outside printable text, so the file is binary.
    for (size_t i = 0; i < c.bytes; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    message.Kind = kKindAttachment;
    message.Bits = 8;
    const std::string file = Source("bin.dat", bytes);
    std::string head = Crlf(
        "Date: <date>\nFrom: Test Sender <sender@corvane.test>\nReply-To: Test Sender <sender@corvane.test>\n"
        "To: ann@example.org\nSubject: Test\nX-Mailer: Corvane v0.1 (build 1)\nMime-Version: 1.0\n"
        "Content-Type: application/octet-stream; name=\"bin.dat\"\nContent-Transfer-Encoding: Base64\n"
        "Content-Disposition: attachment; filename=\"bin.dat\"\n\n");
    const std::string lines = corvane_test::Base64Lines(bytes);
    ServeOneMessage(server, 1, head + lines + "\r\n");
    server.Start();
    EXPECT_EQ(SendMessage(panel->ForSending(), &message, file.c_str(), 0), 0);
    EXPECT_THAT(server.Finish(), IsEmpty());
    const std::string data = Comparable(DataOf(server.received()));
    ASSERT_EQ(data.substr(0, head.size()), head);
    std::vector<size_t> lengths;
    // Stops two bytes before the end so the CRLF added after the body is not counted as a line of
    // its own.
    for (size_t at = head.size(); at < data.size() - 2;) {
      const size_t end = data.find("\r\n", at);
      lengths.push_back(end - at);
      at = end + 2;
    }
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(data.substr(head.size()), lines + "\r\n");
  }
}

// Empty editor text sent as Base64 gives one empty line, then the usual closing CRLF.
TEST_F(BuilderTest, AnEmptyEditorTextAsBase64TextIsOneEmptyLine) {
  harness.host.editor().SetText("");
  message.Kind = kKindPlainBase64;
  message.Bits = 8;
  const std::string head = PlainHead();
  // Same header as PlainHead but with the transfer encoding given as Base64.
  const std::string base64_head =
      head.substr(0, head.find("Content-Transfer")) + "Content-Transfer-Encoding: Base64\r\n\r\n";
  SendExpecting(nullptr, 1, base64_head + "\r\n\r\n");
}

// The quote, the CR and the LF in the file name each become "_", so "we\"ird\r\nBcc" gives
// "we_ird__Bcc"; the colon and the spaces are kept. The same form appears in both name and
// filename.
TEST_F(BuilderTest, AFileNameThatWouldBreakTheHeaderIsWrittenInASafeForm) {
  message.Kind = kKindAttachment;
  const std::string file = Source("we\"ird\r\nBcc: x@y.bin", "abc");
  ServeOneMessage(peer, 1,
                  Crlf("Date: <date>\nFrom: x\nReply-To: x\nTo: x\nSubject: x\nX-Mailer: x\nMime-Version: 1.0\n"
                       "Content-Type: x\nContent-Transfer-Encoding: x\nContent-Disposition: x\n\nYWJj\n\n"));
  peer.Start();
  EXPECT_EQ(SendMessage(panel->ForSending(), &message, file.c_str(), 0), 0);
  EXPECT_THAT(peer.Finish(), IsEmpty());
  const std::string data = DataOf(peer.received());
  EXPECT_THAT(data, HasSubstr("Content-Type: application/octet-stream; name=\"we_ird__Bcc: x@y.bin\"\r\n"));
  EXPECT_THAT(data, HasSubstr("Content-Disposition: attachment; filename=\"we_ird__Bcc: x@y.bin\"\r\n"));
}

// Each case puts a CR or LF into one value. Sending must fail with message 266 before the peer,
// which is never started, sees a connection.
TEST_F(BuilderTest, AValueWithALineBreakIsRefusedBeforeAnythingIsSent) {
  UseCCFields = 1;
  struct Case {
    const char* what;
    std::function<void(OutgoingMessage&, MailboxAccount&)> spoil;
  } cases[] = {
      {"To", [](OutgoingMessage& m, MailboxAccount&) { CopyText(m.To, "a@x>\r\nRCPT TO:<evil@x"); }},
      {"Subject", [](OutgoingMessage& m, MailboxAccount&) { CopyText(m.Subject, "Hi\r\nBcc: evil@x"); }},
      {"CC", [](OutgoingMessage& m, MailboxAccount&) { CopyText(m.CC, "c@x\nBcc: evil@x"); }},
      {"BCC", [](OutgoingMessage& m, MailboxAccount&) { CopyText(m.BCC, "d@x\r"); }},
      {"extra header", [](OutgoingMessage& m, MailboxAccount&) { AddExtraHeader(&m, "X-A: 1\r\nBcc: evil@x"); }},
      {"sender name", [](OutgoingMessage&, MailboxAccount& a) { CopyText(a.UserName, "Ann\nBcc: evil@x"); }},
      {"organisation", [](OutgoingMessage&, MailboxAccount& a) { CopyText(a.Organisation, "Co\r\n.\r\n"); }},
  };
  const std::string file = Source("a.txt", "x\n");
  for (const Case& c : cases) {
    OutgoingMessage spoilt;
    CopyText(spoilt.To, message.To);
    CopyText(spoilt.Subject, message.Subject);
    spoilt.Kind = kKindPlainText;
    // The spoilers edit the current mailbox itself, so it is saved here and put back after each
    // case.
    MailboxAccount account = *panel->CurrentMailbox;
    c.spoil(spoilt, *panel->CurrentMailbox);
    // Clearing the UI leaves only this case's errors to compare.
    harness.ui.Clear();
    EXPECT_NE(SendMessage(panel->ForSending(), &spoilt, file.c_str(), 0), 0) << c.what;
    EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(266)}) << c.what;
    *panel->CurrentMailbox = account;
  }
  EXPECT_FALSE(peer.connected()) << "no connection was made";
}

// An empty entry between semicolons, an unclosed angle bracket, an empty To and a lone semicolon
// each fail with message 84, with no connection made.
TEST_F(BuilderTest, RecipientsWithoutAnAddressStopTheMessageBeforeTheConnection) {
  const std::string file = Source("a.txt", "x\n");
  for (const char* to : {"a@example.org;;b@example.org", "Ann <ann@example.org", "", ";"}) {
    CopyText(message.To, to);
    harness.ui.Clear();
    EXPECT_NE(SendMessage(panel->ForSending(), &message, file.c_str(), 0), 0) << to;
    EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(84)}) << to;
  }
  EXPECT_FALSE(peer.connected());
}

// The attachment makes the message multipart. A 550 on the only RCPT must lead straight to QUIT
// with no DATA, and the message's part step, kind and bits must be back to plain values.
TEST_F(BuilderTest, ARefusedRecipientEndsAMultipartMessageAtItsHeadWithQuit) {
  AddAttachment(&message, Source("att.bin", "abc").c_str());
  peer.Send("220 ready\r\n").ExpectPrefix("HELO ").Send("250 hi\r\n").ExpectPrefix("MAIL FROM:").Send("250 ok\r\n");
  peer.Expect("RCPT TO:<ann@example.org>\r\n").Send("550 no such user\r\n").Expect("QUIT\r\n").Send("221 bye\r\n");
  peer.Start();
  EXPECT_NE(SendMessage(panel->ForSending(), &message, Source("a.txt", "x\n").c_str(), 0), 0);
  EXPECT_THAT(peer.Finish(), IsEmpty());
  EXPECT_THAT(peer.received(), Not(HasSubstr("DATA")));
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(65)});
  EXPECT_EQ(message.PartState, kStepWhole);
  EXPECT_EQ(message.Kind, kKindPlainText) << "kind and bits come back";
  EXPECT_EQ(message.Bits, 7);
}

// The missing attachment comes first, so the failure happens inside DATA after the text part. The
// peer is scripted only up to the 354, and the lines that follow are read from received() rather
// than from expectations.
TEST_F(BuilderTest, AnAttachmentThatCannotBeOpenedEndsTheDataByClosingTheConnection) {
  SaveMessages = 1;
  CopyText(SaveDir, harness.dir.path().c_str());
  AddAttachment(&message, harness.dir.File("missing.bin").c_str());
  AddAttachment(&message, Source("present.bin", "abc").c_str());
  peer.Send("220 ready\r\n").ExpectPrefix("HELO ").Send("250 hi\r\n").ExpectPrefix("MAIL FROM:").Send("250 ok\r\n");
  peer.ExpectPrefix("RCPT TO:").Send("250 ok\r\n").Expect("DATA\r\n").Send("354 go\r\n");
  peer.set_expect_limit_ms(3000);
  peer.Start();
  EXPECT_NE(SendMessage(panel->ForSending(), &message, Source("a.txt", "x\n").c_str(), 0), 0);
  peer.Finish(5000);
  const std::string data = peer.received();
  EXPECT_THAT(data, HasSubstr("This is a MIME multipart message generated by Corvane.\r\n"));
  EXPECT_THAT(data, HasSubstr("\r\n\r\nx\r\n")) << "the text part went";
  EXPECT_THAT(data, Not(HasSubstr("present.bin"))) << "no later part is sent";
  EXPECT_THAT(data, Not(HasSubstr("QUIT"))) << "a QUIT would be read as part of the message";
  EXPECT_THAT(data, Not(HasSubstr("\r\n.\r\n")));
  EXPECT_EQ(harness.ui.Errors(), std::vector<std::string>{harness.Msg(85)});
  // With saving on, a message that failed must leave no 00000001.MSG copy behind.
  EXPECT_FALSE(corvane_test::FileExists(harness.dir.File("00000001.MSG"))) << "no copy of a message not sent";
  EXPECT_FALSE(panel->Sending.Smtp);
}

}  // namespace
}  // namespace corvane
