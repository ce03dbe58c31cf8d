// One SMTP conversation that hands outgoing messages to a server: greeting, HELO (or
// EHLO with AUTH LOGIN or AUTH PLAIN), MAIL FROM, RCPT TO, DATA, the message text and
// QUIT, with the SMTP session log (the password never written). It does not build or
// dot-stuff the message: its callers send the lines and the final dot line.
//
// Used by the host's thread only; there is no lock and no keep-alive.
#pragma once

#include <cstddef>
#include <memory>

#include "plugin/net/cv_socket.h"
#include "plugin/net/session_log.h"

namespace corvane {

class SMTP {
 public:
  SMTP(int log_wanted, const char* log_path);
  ~SMTP();  // sends no QUIT
  SMTP(const SMTP&) = delete;
  SMTP& operator=(const SMTP&) = delete;

  // All give 1 for success and 0 for failure, with the reason in LastError().
  // Connects, reads the greeting and says HELO with the local host name.
  int Hello(const char* host, int port);
  // Connects, reads the greeting, says EHLO and logs in with AUTH LOGIN or AUTH PLAIN,
  // the one the server lists first tried first and the other after it.
  int HelloAuth(const char* host, int port, const char* user, const char* password);
  // Before a successful hello these give 1 at once and send nothing.
  // With `utf8` the command asks for SMTPUTF8 (only after the server announced it).
  int MailFrom(const char* address, bool utf8 = false);
  int RcptTo(const char* address);
  int Data();
  // Sends the text unchanged; with a reply wanted, 250 must follow.
  int SendText(const char* text, int reply_wanted);
  int SendText(const char* bytes, size_t length, int reply_wanted);
  int Quit();
  // The last failure with CR and LF turned into spaces.
  const char* LastError();

  int Greeted;               // 1 once HELO, or EHLO with a successful AUTH, was accepted
  CVSocket Socket;
  int LogEnabled;
  char ErrorText[1024];
  char AuthMechanisms[1001]; // what the EHLO reply lists after "AUTH ", upper-cased
  int Utf8Mail;              // 1 when the EHLO reply announced SMTPUTF8

  static constexpr size_t kReplyCapacity = 32000;  // a reply holds at most 31,999 bytes

 private:
  int Connect(const char* host, int port);
  // Logs and sends a command; false when it did not all go out.
  bool SendCommand(const char* text, const char* log_text);
  // Reads one reply (all its lines) and logs it; false after a failed receive
  // (message 22). *code is the number the reply starts with.
  bool ReadReply(int* code);
  // Sends, reads and judges: 1 when the code is one of the accepted ones.
  int Exchange(const char* text, int accepted, int also_accepted);
  int AuthLogin(const char* user, const char* password);
  int AuthPlain(const char* user, const char* password);
  void FindAuthMechanisms();
  void SetError(int message);
  void SetErrorForCode(int code);

  std::unique_ptr<char[]> reply_;
  size_t reply_length_;
  SessionLog log_;
};

// The message number for a reply code that a step does not accept.
int SmtpCodeMessage(int code);

}  // namespace corvane
