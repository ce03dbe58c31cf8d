// Outgoing messages in tests: the sending mailbox account, and messages as a server
// received them made comparable with expected bytes (the Date value and the multipart
// boundary are the two parts that differ from run to run).
#pragma once

#include <string>

namespace corvane_test {

struct SendingAccount {
  std::string name = "Outbox";
  std::string user_name = "Test Sender";
  std::string email = "sender@corvane.test";
  std::string organisation;
  int smtp_port = 25;
  bool use_auth = false;
  std::string smtp_login;
  std::string smtp_password;
  bool is_default = false;
};

// Stores the account as the settings dialog would (the registry of the running harness).
void AddSendingAccount(const SendingAccount& account);

// The message with the value of its Date header replaced by "<date>" when it has the
// form "Tue, 5 Mar 2002 09:07:03 +0300"; by "<malformed date: VALUE>" otherwise.
std::string MaskDate(const std::string& message);

// The boundary of a multipart message, from its Content-Type line; empty when none.
std::string BoundaryOf(const std::string& message);

// The message with its date masked and every occurrence of its boundary replaced by
// "BOUNDARY".
std::string Comparable(const std::string& message);

// Expected message text written with "\n" line ends, turned into CR LF.
std::string Crlf(const std::string& text);

// The Base64 lines (each with CR LF) of the bytes, 57 bytes a line, the last line
// shorter than 76 characters (empty when the bytes fill whole lines).
std::string Base64Lines(const std::string& bytes);

// UTF-8 text written in an 8-bit set that iconv knows ("KOI8-R", "CP1251", "CP866").
std::string FromUtf8(const std::string& utf8, const char* charset);

}  // namespace corvane_test
