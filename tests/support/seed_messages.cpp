/*
 * Builds the seeded mailbox messages and helpers to recognise them again. MakeMessage puts fixed
 * sender, recipient, date and Message-ID headers before the caller's extra headers and body.
 * EncodedWord base64-wraps raw bytes as a MIME encoded word for subjects. FillerBody makes
 * deterministic bodies from a xorshift generator. StandardMessages combines these into ten
 * messages over three folders, and FindByMessageId and Unstuff map server output back to them.
 */
#include "tests/support/seed_messages.h"

#include <cstdint>

#include "plugin/shell/base64.h"

namespace corvane_test {

namespace {

std::string EncodedWord(const char* charset, const std::string& bytes) {
  std::vector<char> text(corvane::Base64EncodedSize(bytes.size()));
  corvane::EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size());
  // For example, charset "utf-8" yields "=?utf-8?B?" + base64 text + "?=".
  return std::string("=?") + charset + "?B?" + text.data() + "?=";
}

}  // namespace

SeedMessage MakeMessage(const std::string& folder, const std::string& id, const std::string& subject,
                        const std::string& extra_headers, const std::string& body) {
  SeedMessage message;
  message.folder = folder;
  message.message_id = "<" + id + "@corvane.test>";
  message.content = "Return-Path: <sender@corvane.test>\r\n"
                    "From: Sender <sender@corvane.test>\r\n"
                    "To: Reader <reader@corvane.test>\r\n"
                    "Date: Mon, 2 Mar 2026 10:15:00 +0300\r\n"
                    "Subject: " + subject + "\r\n"
                    "Message-ID: " + message.message_id + "\r\n" + extra_headers + "\r\n" + body;
  return message;
}

std::string FillerBody(size_t bytes, unsigned seed) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,;-";
  // The same seed always gives the same start state, and so the same body.
  uint32_t state = seed * 2654435761u + 12345u;
  // A 32-bit xorshift step with shifts 13, 17 and 5.
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  std::string body;
  body.reserve(bytes + 80);
  // The last line can pass `bytes` by up to 78 characters (76 letters plus CRLF), which the
  // reserve of 80 covers.
  while (body.size() < bytes) {
    // One kind in 40 each: a lone "." line (0), a "..two dots" line (1), and a letter line
    // starting with "." (2); the rest are plain letter lines, empty when the length drawn is 0.
    uint32_t kind = next() % 40;
    if (kind == 0) {
      body += ".\r\n";
    } else if (kind == 1) {
      body += "..two dots\r\n";
    } else {
      size_t length = next() % 77;
      std::string line = kind == 2 ? "." : "";
      while (line.size() < length) line += kLetters[next() % (sizeof(kLetters) - 1)];
      body += line + "\r\n";
    }
  }
  return body;
}

std::vector<SeedMessage> StandardMessages(size_t big_bytes) {
  const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4, \xD3\xD7\xC5\xD4";  // "Привет, свет" in koi8-r
  const std::string utf8 = "\xD0\x97\xD0\xB4\xD1\x80\xD0\xB0\xD0\xB2\xD1\x81\xD1\x82\xD0\xB2\xD1\x83\xD0\xB9 "
                           "\xE2\x82\xAC";  // "Здравствуй €" in utf-8
  std::vector<SeedMessage> messages;
  messages.push_back(MakeMessage("INBOX", "plain-1", "Plain ASCII subject", "",
                                 "Hello,\r\nthis is a short plain message.\r\n"));
  // The subject is an encoded word, while the body carries the same raw bytes as 8bit text.
  messages.push_back(MakeMessage("INBOX", "koi8-2", EncodedWord("koi8-r", koi8),
                                 "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=koi8-r\r\n"
                                 "Content-Transfer-Encoding: 8bit\r\n",
                                 koi8 + "\r\n"));
  // X-Folded continues on a tab-indented line, so a reader must unfold it.
  messages.push_back(MakeMessage("INBOX", "utf8-3", EncodedWord("utf-8", utf8) + " and more",
                                 "Cc: Other <other@corvane.test>\r\nReply-To: reply@corvane.test\r\n"
                                 "X-Folded: first part\r\n\tsecond part\r\n",
                                 utf8 + "\r\n"));
  messages.push_back(MakeMessage("INBOX", "dots-4", "Lines with dots", "",
                                 ".\r\n..\r\n.hidden line\r\n...three\r\nend\r\n.\r\n"));
  // The content ends right after the blank line that follows the headers.
  messages.push_back(MakeMessage("INBOX", "empty-5", "No body at all", "", ""));
  // Each filler seed matches the message's number, so the bodies differ from one another.
  messages.push_back(MakeMessage("INBOX", "big-6", "A big one", "", FillerBody(big_bytes, 6)));
  messages.push_back(MakeMessage("Archive", "archive-7", "Archived", "", "kept\r\n"));
  messages.push_back(MakeMessage("Archive", "archive-8", "Archived too", "", FillerBody(5000, 8)));
  messages.push_back(MakeMessage("Sent Items", "sent-9", "Sent one", "", "sent\r\n"));
  messages.push_back(MakeMessage("Sent Items", "sent-10", "Sent two", "", ".dot\r\n"));
  return messages;
}

const SeedMessage* FindByMessageId(const std::vector<SeedMessage>& messages, const std::string& text) {
  for (const SeedMessage& message : messages) {
    // The match needs the full header line, brackets and CRLF included, and the first message in
    // vector order wins.
    if (text.find("Message-ID: " + message.message_id + "\r\n") != std::string::npos) return &message;
  }
  return nullptr;
}

std::string Unstuff(const std::string& reply_body) {
  std::string body = reply_body;
  // The terminator is removed only when present; otherwise the whole text is unstuffed.
  if (body.size() >= 3 && body.compare(body.size() - 3, 3, ".\r\n") == 0) body.resize(body.size() - 3);
  std::string message;
  message.reserve(body.size());
  bool line_start = true;
  for (char c : body) {
    // Only one dot per line is dropped: the dot leaves `line_start` false, so "..x\r\n" becomes
    // ".x\r\n".
    if (line_start && c == '.') {
      line_start = false;
      continue;
    }
    message += c;
    line_start = c == '\n';
  }
  return message;
}

}  // namespace corvane_test
