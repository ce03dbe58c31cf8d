/*
 * Supports tests of sending mail. It stores a mailbox account through CreateMailbox, turns
 * captured messages into stable text, and builds expected message text. Comparable first masks the
 * Date value with MaskDate, then takes the boundary from the masked text and replaces each
 * occurrence of it.
 */
#include "tests/support/outgoing_mail.h"

#include <iconv.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "plugin/config/mailbox_account.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/text.h"

namespace corvane_test {

void AddSendingAccount(const SendingAccount& account) {
  corvane::MailboxAccount record{};
  corvane::CopyText(record.MailboxName, account.name.c_str());
  corvane::CopyText(record.UserName, account.user_name.c_str());
  corvane::CopyText(record.EMail, account.email.c_str());
  corvane::CopyText(record.Organisation, account.organisation.c_str());
  // Both servers are fixed to loopback, and the POP3 fields have fixed values. Only the SMTP port,
  // the authentication settings and the identity come from the test.
  corvane::CopyText(record.SMTPserver, "127.0.0.1");
  record.SMTPport = static_cast<uint32_t>(account.smtp_port);
  corvane::CopyText(record.POPserver, "127.0.0.1");
  record.POPport = 110;
  corvane::CopyText(record.Login, "user");
  corvane::CopyText(record.Password, "secret");
  record.UseAuth = account.use_auth ? 1 : 0;
  corvane::CopyText(record.SMTPLogin, account.smtp_login.c_str());
  corvane::CopyText(record.SMTPPassword, account.smtp_password.c_str());
  record.Default = account.is_default ? 1 : 0;
  corvane::CreateMailbox(record);
}

namespace {

bool IsDateValue(const std::string& v) {
  // "Ddd, D Mmm YYYY HH:MM:SS +ZZZZ" with a day of one or two digits.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Example "Tue, 5 Mar 2002 09:07:03 +0300": v[6] is a space, so the day has one digit and at
  // becomes 6. The month check leaves at at 11, the year at 16, the time at 24, and then the value
  // must end after " +0300", 30 characters in all.
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto one_of = [](const std::string& word, const char* const* list, int n) {
    for (int i = 0; i < n; ++i) {
      if (word == list[i]) return true;
    }
    return false;
  };
  auto digits = [&](size_t at, size_t n) {
    if (at + n > v.size()) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(v[at + i]))) return false;
    }
    return true;
  };
  if (v.size() < 5 || !one_of(v.substr(0, 3), kDays, 7) || v.compare(3, 2, ", ") != 0) return false;
  size_t at = 5;
  const size_t day_digits = digits(at, 2) ? 2 : 1;
  // A day with a leading zero, such as "05", is rejected.
  if (!digits(at, day_digits) || v[at] == '0') return false;
  at += day_digits;
  if (at + 5 > v.size() || v[at] != ' ' || !one_of(v.substr(at + 1, 3), kMonths, 12) || v[at + 4] != ' ') return false;
  at += 5;
  if (!digits(at, 4) || v[at + 4] != ' ') return false;
  at += 5;
  if (!digits(at, 2) || v[at + 2] != ':' || !digits(at + 3, 2) || v[at + 5] != ':' || !digits(at + 6, 2)) return false;
  at += 8;
  return at + 6 == v.size() && v[at] == ' ' && (v[at + 1] == '+' || v[at + 1] == '-') && digits(at + 2, 4);
}

}  // namespace

std::string MaskDate(const std::string& message) {
  // The header is taken from the very start of the message or after a CR LF, and only its first
  // occurrence is masked.
  size_t start = message.rfind("Date: ", 0) == 0 ? 0 : message.find("\r\nDate: ");
  if (start == std::string::npos) return message;
  // Skips the CR LF so that start points at "Date: ".
  if (start != 0) start += 2;
  const size_t value = start + 6;
  const size_t end = message.find("\r\n", value);
  // A Date line with no CR LF after it leaves the message unchanged.
  if (end == std::string::npos) return message;
  const std::string date = message.substr(value, end - value);
  return message.substr(0, value) + (IsDateValue(date) ? "<date>" : "<malformed date: " + date + ">") +
         message.substr(end);
}

std::string BoundaryOf(const std::string& message) {
  const std::string key = "multipart/mixed; boundary=\"";
  const size_t at = message.find(key);
  // Only a multipart/mixed type with a quoted boundary is found.
  if (at == std::string::npos) return "";
  const size_t end = message.find('"', at + key.size());
  return end == std::string::npos ? "" : message.substr(at + key.size(), end - at - key.size());
}

std::string Comparable(const std::string& message) {
  std::string text = MaskDate(message);
  const std::string boundary = BoundaryOf(text);
  if (boundary.empty()) return text;
  // at moves past the 8 characters of "BOUNDARY", so the replacement is never scanned again. For
  // example, "--=_x--" becomes "--BOUNDARY--".
  for (size_t at = 0; (at = text.find(boundary, at)) != std::string::npos;) {
    text.replace(at, boundary.size(), "BOUNDARY");
    at += 8;
  }
  return text;
}

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Every "\n" gets a CR in front of it, so the input must use bare "\n"; text already in CR LF
    // would end up with a doubled CR.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Base64Lines(const std::string& bytes) {
  std::string out;
  size_t at = 0;
  for (;;) {
    // 57 bytes encode to exactly 76 Base64 characters. When the length is a multiple of 57,
    // including zero, a last pass with n of 0 adds the closing line.
    const size_t n = bytes.size() - at < 57 ? bytes.size() - at : 57;
    std::vector<char> line(corvane::Base64EncodedSize(n));
    corvane::EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data() + at), n, line.data(), line.size());
    out += line.data();
    out += "\r\n";
    at += n;
    if (n < 57) return out;
  }
}

std::string FromUtf8(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv for " + std::string(charset) + ">";
  // iconv takes non-const char**, so it works on a copy of the input.
  std::string in = utf8;
  // A single-byte target set never needs more bytes than the UTF-8 input, so twice the size leaves
  // plenty of room.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* src = in.data();
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  const size_t done = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  // Any failure, such as a character the set lacks, gives a marker text instead of partly
  // converted bytes.
  if (done == static_cast<size_t>(-1)) return "<not in " + std::string(charset) + ">";
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace corvane_test
