/*
 * Builds the demo's seed mail from plain descriptions: Compose turns each Letter into a
 * SeedMessage whose content is a whole message with a generated header and CRLF line ends. Bodies
 * and encoded words in other character sets are produced with iconv through Convert, and Base64,
 * BWord and QWord wrap bytes in the MIME forms the headers and the attachment need. DemoMessages
 * composes the fixed letters in order and appends the files read by ShapeMessages.
 */
#include "tests/support/demo_mail.h"

#include <iconv.h>

#include <cstdio>
#include <stdexcept>

#include "plugin/shell/base64.h"
#include "tests/support/plugin_harness.h"

namespace corvane_test {

namespace {

// body and extra_headers hold bytes as they are sent, already in the message's character set; only
// their line ends change later.
struct Letter {
  std::string folder;
  std::string id;  // the part before "@corvane.test"
  std::string from;
  std::string date;
  std::string subject;
  std::string extra_headers;  // whole lines ending in "\n"
  std::string body;           // "\n" line ends
};

// Each LF becomes CRLF and nothing else changes: a lone CR passes as it is, and text that already
// has CRLF would end up with CR CR LF. The reserve allows one extra byte per 40 characters.
std::string WithCrlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 40);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The header order is fixed: Return-Path, From, To, Date, Subject, Message-ID, the letter's extra
// lines, then one empty line and the body.
SeedMessage Compose(const Letter& letter) {
  SeedMessage message;
  message.folder = letter.folder;
  message.message_id = "<" + letter.id + "@corvane.test>";
  message.content = WithCrlf("Return-Path: <" + letter.from.substr(letter.from.find('<') + 1) + "\n" +
                             "From: " + letter.from + "\n" +
                             "To: Demo User <demo@corvane.test>\n" +
                             "Date: " + letter.date + "\n" +
                             "Subject: " + letter.subject + "\n" +
                             "Message-ID: " + message.message_id + "\n" + letter.extra_headers + "\n" + letter.body);
  return message;
}

// iconv_open takes the target set first; a set name iconv does not know throws.
std::string Convert(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no iconv for ") + charset);
  // A single iconv call fills a buffer of twice the input plus 16 bytes; output that would not fit
  // makes iconv return -1, which throws below, as does a character the set cannot hold.
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* at = out.data();
  size_t out_left = out.size();
  const size_t result = iconv(cd, &in, &in_left, &at, &out_left);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) throw std::runtime_error(std::string("cannot convert to ") + charset);
  // out_left is the room left unused, so this keeps just the converted bytes.
  out.resize(out.size() - out_left);
  return out;
}

// The buffer is sized by Base64EncodedSize and cut at its first NUL, leaving only the encoded
// characters.
std::string Base64(const std::string& bytes) {
  std::string text(corvane::Base64EncodedSize(bytes.size()), '\0');
  corvane::EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size());
  text.resize(text.find('\0'));
  return text;
}

std::string Base64Lines(const std::string& bytes) {
  const std::string text = Base64(bytes);
  std::string lines;
  // Lines of at most 76 characters, each ending in LF that Compose later turns into CRLF. The
  // 103-byte figures table gives 140 characters: one line of 76 and one of 64.
  for (size_t at = 0; at < text.size(); at += 76) lines += text.substr(at, 76) + "\n";
  return lines;
}

// An RFC 2047 encoded word of the "B" kind for UTF-8 text written in the set.
std::string BWord(const std::string& charset, const std::string& utf8) {
  // The UTF-8 text is converted into the named set first, so the label must be a name iconv
  // accepts; otherwise Convert throws.
  return "=?" + charset + "?B?" + Base64(Convert(utf8, charset.c_str())) + "?=";
}

// An RFC 2047 encoded word of the "Q" kind for text in the character set.
std::string QWord(const std::string& charset, const std::string& text) {
  // Unlike BWord, the text is taken as bytes already in the set, so callers convert it first and
  // the MIME label may differ from the iconv name.
  std::string word = "=?" + charset + "?Q?";
  for (unsigned char c : text) {
    if (c == ' ') {
      word += '_';
    } else if (c > 0x20 && c < 0x7F && c != '=' && c != '?' && c != '_') {
      word += static_cast<char>(c);
    } else {
      char hex[4];
      // Every other byte becomes '=' and two upper-case hex digits: the ISO-8859-1 byte 0xFC of
      // "ü" gives "=FC", so "Grüße" turns into "Gr=FC=DFe".
      std::snprintf(hex, sizeof hex, "=%02X", c);
      word += hex;
    }
  }
  return word + "?=";
}

// The same bytes go into one letter as its base64 attachment and into the files folder as
// figures.csv.
const char* const kFigures =
    "month,orders,returns,revenue\n"
    "January,1204,31,48210.50\n"
    "February,1337,27,52980.00\n"
    "March,1519,40,60115.75\n";

}  // namespace

// The result holds the letters in push order, with the messages of the Attachments folder last.
std::vector<SeedMessage> DemoMessages() {
  std::vector<Letter> letters;
  letters.push_back({"INBOX", "demo-welcome", "Corvane Demo <demo@corvane.test>", "Mon, 2 Mar 2026 08:30:00 +0100",
                     "Welcome to Corvane",
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n",
                     "Hello,\n"
                     "\n"
                     "this mailbox lives on a Dovecot server that `make demo` started on your\n"
                     "machine for this session only. Things to try:\n"
                     "\n"
                     "  Shift+F3   quick view of the message under the cursor (Shift+F2 in\n"
                     "             the editor)\n"
                     "  F5         copy messages into the file panel (Insert selects several)\n"
                     "  F8         delete messages on the server\n"
                     "  Alt+F6     select messages by a pattern of their header lines\n"
                     "  Enter      open a folder; \"..\" goes back up\n"
                     "  F5 on a file of the file panel, into a mailbox: send it as mail\n"
                     "             (it goes to the demo's SMTP sink, which keeps it)\n"
                     "  F9         settings; F1 help; F10 quits and stops the servers\n"
                     "\n"
                     "Enjoy,\n"
                     "the Corvane developers\n"});
  // Converted once up front; the 8bit transfer encoding declares the raw KOI8-R bytes as they are.
  const std::string koi8_body = Convert(
      "Добрый день!\n"
      "\n"
      "Высылаю отчёт за март. Продажи выросли на двенадцать процентов,\n"
      "возвратов стало меньше. Подробности - в таблице из письма Анны.\n"
      "\n"
      "С уважением,\n"
      "Ольга\n",
      "KOI8-R");
  // The encoded word is built by hand with the lower-case label koi8-r, while iconv gets the name
  // KOI8-R.
  letters.push_back({"INBOX", "demo-report-koi8", "Olga Smirnova <olga@corvane.test>",
                     "Tue, 3 Mar 2026 11:05:42 +0300",
                     "=?koi8-r?B?" + Base64(Convert("Отчёт за март", "KOI8-R")) + "?=",
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: 8bit\n",
                     koi8_body});
  // QWord takes ready bytes, so the MIME label windows-1251 can differ from the iconv name CP1251
  // used for the conversion.
  letters.push_back({"INBOX", "demo-photos-1251", "Ivan Petrov <ivan@corvane.test>",
                     "Wed, 4 Mar 2026 19:12:03 +0300", QWord("windows-1251", Convert("Фото с конференции", "CP1251")),
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=windows-1251\n"
                     "Content-Transfer-Encoding: 8bit\n",
                     Convert("Привет!\n\nФотографии с конференции лежат в общей папке.\n\nИван\n", "CP1251")});
  // The boundary string appears as the header parameter, then with a leading "--" before each
  // part, and with "--" on both sides as the closing line.
  letters.push_back({"INBOX", "demo-figures", "Anna Lindqvist <anna@corvane.test>", "Thu, 5 Mar 2026 09:47:10 +0100",
                     "Quarterly figures (attached)",
                     "MIME-Version: 1.0\n"
                     "Content-Type: multipart/mixed; boundary=\"=_demo_boundary_7f3a\"\n",
                     "This is a multi-part message in MIME format.\n"
                     "\n"
                     "--=_demo_boundary_7f3a\n"
                     "Content-Type: text/plain; charset=us-ascii\n"
                     "Content-Transfer-Encoding: 7bit\n"
                     "\n"
                     "Hi all,\n"
                     "\n"
                     "the figures of the first quarter are in the attached table.\n"
                     "\n"
                     "Anna\n"
                     "\n"
                     "--=_demo_boundary_7f3a\n"
                     "Content-Type: text/csv; name=\"figures.csv\"\n"
                     "Content-Transfer-Encoding: base64\n"
                     "Content-Disposition: attachment; filename=\"figures.csv\"\n"
                     "\n" +
                         Base64Lines(kFigures) +
                         "\n"
                         "--=_demo_boundary_7f3a--\n"});
  // A thread of four messages, each quoting the one before.
  const std::string first =
      "Hi Mark, hi Anna,\n"
      "\n"
      "shall we have lunch on Friday? The new place at the corner has a\n"
      "lunch menu that changes every week, and they take groups of four.\n"
      "I could book a table for half past twelve.\n"
      "\n"
      "Peter\n";
  // With no extra headers this letter has no MIME-Version or Content-Type line; its header ends
  // right after Message-ID.
  letters.push_back({"INBOX", "demo-lunch-1", "Peter Brandt <peter@corvane.test>", "Fri, 6 Mar 2026 10:02:00 +0100",
                     "Lunch on Friday?", "", first});
  const std::string second =
      "Sounds good. Half past twelve is fine for me, but I have to be back\n"
      "by two: the release review moved to Friday afternoon.\n"
      "\n"
      "Mark\n"
      "\n"
      "On Fri, 6 Mar 2026, Peter Brandt wrote:\n"
      "> Hi Mark, hi Anna,\n"
      ">\n"
      "> shall we have lunch on Friday? The new place at the corner has a\n"
      "> lunch menu that changes every week, and they take groups of four.\n"
      "> I could book a table for half past twelve.\n";
  // In-Reply-To and References name the Message-ID values Compose gives the earlier letters, which
  // ties the four letters into one thread.
  letters.push_back({"INBOX", "demo-lunch-2", "Mark Evans <mark@corvane.test>", "Fri, 6 Mar 2026 10:41:27 +0000",
                     "Re: Lunch on Friday?",
                     "In-Reply-To: <demo-lunch-1@corvane.test>\nReferences: <demo-lunch-1@corvane.test>\n", second});
  letters.push_back({"INBOX", "demo-lunch-3", "Anna Lindqvist <anna@corvane.test>", "Fri, 6 Mar 2026 12:15:09 +0100",
                     "Re: Lunch on Friday?",
                     "In-Reply-To: <demo-lunch-2@corvane.test>\n"
                     "References: <demo-lunch-1@corvane.test> <demo-lunch-2@corvane.test>\n",
                     "Count me in. Could we make it noon instead? Then Mark is back in time\n"
                     "for certain, and I can catch the 13:40 train.\n"
                     "\n"
                     "Anna\n"
                     "\n"
                     "Mark Evans wrote:\n"
                     "> Sounds good. Half past twelve is fine for me, but I have to be back\n"
                     "> by two: the release review moved to Friday afternoon.\n"});
  letters.push_back({"INBOX", "demo-lunch-4", "Peter Brandt <peter@corvane.test>", "Fri, 6 Mar 2026 13:30:44 +0100",
                     "Re: Lunch on Friday?",
                     "In-Reply-To: <demo-lunch-3@corvane.test>\n"
                     "References: <demo-lunch-1@corvane.test> <demo-lunch-2@corvane.test>\n"
                     " <demo-lunch-3@corvane.test>\n",
                     "Booked: Friday at noon, table for four under \"Brandt\".\n"
                     "\n"
                     "Peter\n"
                     "\n"
                     "Anna Lindqvist wrote:\n"
                     "> Count me in. Could we make it noon instead?\n"});
  // Mail of today in the sets most of it comes in: UTF-8 with an emoji, ISO-8859-1,
  // ISO-2022-JP and GB18030, in their encoded words and bodies.
  letters.push_back({"INBOX", "demo-utf8", BWord("UTF-8", "Jiří Novák") + " <jiri@corvane.test>",
                     "Tue, 10 Mar 2026 09:12:00 +0100", BWord("UTF-8", "Привет — café 🎉"),
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n",
                     "Ahoj! Привет! Grüße! 🎉\n"});
  // The display name is converted and then Q-encoded, so the From line carries an encoded word
  // followed by the plain address.
  letters.push_back({"INBOX", "demo-latin1", QWord("ISO-8859-1", Convert("Jürgen Müller", "ISO-8859-1")) +
                                                 " <juergen@corvane.test>",
                     "Tue, 10 Mar 2026 11:30:00 +0100", QWord("ISO-8859-1", Convert("Grüße aus München", "ISO-8859-1")),
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\n",
                     Convert("Schöne Grüße aus München!\n", "ISO-8859-1")});
  // ISO-2022-JP output uses 7-bit bytes only, matching the 7bit transfer encoding, while the
  // GB18030 and UTF-8 bodies are declared 8bit.
  letters.push_back({"INBOX", "demo-iso2022jp", BWord("ISO-2022-JP", "田中太郎") + " <tanaka@corvane.test>",
                     "Wed, 11 Mar 2026 08:05:00 +0900", BWord("ISO-2022-JP", "会議の議事録"),
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n",
                     Convert("議事録を添付します。\n", "ISO-2022-JP")});
  letters.push_back({"INBOX", "demo-gb18030", BWord("GB18030", "王芳") + " <wang@corvane.test>",
                     "Wed, 11 Mar 2026 15:45:00 +0800", BWord("GB18030", "季度报告"),
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=GB18030\nContent-Transfer-Encoding: 8bit\n",
                     Convert("请查收季度报告。\n", "GB18030")});
  // A folder with a Cyrillic name ("Проекты"), stored as IMAP4 writes it.
  letters.push_back({"&BB8EQAQ+BDUEOgRCBEs-", "demo-project", "Olga Smirnova <olga@corvane.test>",
                     "Thu, 12 Mar 2026 10:00:00 +0300", BWord("UTF-8", "План проекта"),
                     "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n",
                     "Черновик плана во вложении.\n"});
  letters.push_back({"Archive", "demo-shipped", "Shop <orders@shop.corvane.test>", "Sat, 14 Feb 2026 16:20:00 +0000",
                     "Your order #48213 has shipped", "",
                     "Good news: your order #48213 (1 x mechanical keyboard, 1 x cable)\n"
                     "left our warehouse today. Expected delivery: Tuesday.\n"});
  letters.push_back({"Archive", "demo-minutes", "Mark Evans <mark@corvane.test>", "Mon, 23 Feb 2026 17:55:31 +0000",
                     "Minutes of the February meeting", "",
                     "Present: Anna, Mark, Olga, Peter.\n"
                     "\n"
                     "1. Release 2.4 ships on 20 March; Peter owns the release notes.\n"
                     "2. The support rota moves to a weekly rhythm from March.\n"
                     "3. Olga presents the regional figures at the next meeting.\n"
                     "\n"
                     "Next meeting: Monday, 23 March, 15:00.\n"});
  letters.push_back({"Lists", "demo-list-1", "Sam Okafor <sam@corvane.test>", "Sun, 1 Mar 2026 21:03:12 +0000",
                     "[corvane-users] Selecting messages by subject?",
                     "List-Id: Corvane users <corvane-users.lists.corvane.test>\n",
                     "Is there a way to select all messages whose subject starts with\n"
                     "\"[build]\" so that I can delete them at once?\n"});
  letters.push_back({"Lists", "demo-list-2", "Olga Smirnova <olga@corvane.test>", "Sun, 1 Mar 2026 22:40:55 +0300",
                     "Re: [corvane-users] Selecting messages by subject?",
                     "List-Id: Corvane users <corvane-users.lists.corvane.test>\n"
                     "In-Reply-To: <demo-list-1@corvane.test>\n",
                     "Yes: press Alt+F6 in the mailbox and type a pattern such as\n"
                     "Subject: [build]* - or keep such rules in a filter file.\n"});
  // Compose runs only after every letter is listed; a Convert failure above throws before any
  // message is returned.
  std::vector<SeedMessage> messages;
  for (const Letter& letter : letters) messages.push_back(Compose(letter));
  for (SeedMessage& shape : ShapeMessages("Attachments")) messages.push_back(std::move(shape));
  return messages;
}

// A file read as empty is skipped, so the result may hold fewer than the seven listed shapes.
std::vector<SeedMessage> ShapeMessages(const std::string& folder) {
  static const char* const kFiles[] = {"alternative.eml", "mixed.eml",   "attached.eml",        "html_only.eml",
                                       "cp1251.eml",      "broken_boundary.eml", "no_final_boundary.eml"};
  std::vector<SeedMessage> messages;
  for (const char* file : kFiles) {
    // The files are read from the source tree named by the CORVANE_SOURCE_DIR macro, which the
    // build has to define.
    const std::string text = ReadFile(std::string(CORVANE_SOURCE_DIR) + "/tests/mime/messages/" + file);
    if (text.empty()) continue;
    SeedMessage message;
    message.folder = folder;
    message.content = WithCrlf(text);
    const size_t at = text.find("Message-ID: ");
    // 12 is the length of "Message-ID: ": "Message-ID: <a@b>\n" gives "<a@b>". The search runs on
    // the text before CRLF conversion, so the value stops at the LF; without the header the id
    // stays empty.
    message.message_id = at == std::string::npos ? "" : text.substr(at + 12, text.find('\n', at) - at - 12);
    messages.push_back(std::move(message));
  }
  return messages;
}

void WriteDemoFiles(const std::string& folder) {
  WriteFile(folder + "/hello.txt",
            "Hello from the Corvane demo!\n"
            "\n"
            "Copying this file with F5 into a mailbox of the mail panel sends it\n"
            "as a message through the demo's SMTP sink.\n");
  WriteFile(folder + "/figures.csv", kFigures);
}

}  // namespace corvane_test
