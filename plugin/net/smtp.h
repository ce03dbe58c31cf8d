// One SMTP conversation that hands outgoing messages to a server: greeting, HELO (or
// EHLO with AUTH LOGIN or AUTH PLAIN), MAIL FROM, RCPT TO, DATA, the message text and
// QUIT, with the SMTP session log (the password never written). It does not build or
// dot-stuff the message: its callers send the lines and the final dot line. The text of
// a message is gathered into blocks of 64 KB and more before it goes out, so a message
// of any size costs a few large writes and no more memory than one block.
//
// Used by the host's thread only; there is no lock and no keep-alive.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "plugin/net/cv_socket.h"
#include "plugin/net/line_channel.h"
#include "plugin/net/session_error.h"
#include "plugin/net/session_log.h"

namespace corvane {

class SMTP {
 public:
  SMTP(int log_wanted, const char* log_path);
  ~SMTP();  // sends the text still held, but no QUIT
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
  // Sends the text unchanged; with a reply wanted, 250 must follow. Without one the
  // text may wait in the current block, and a failure to send it shows in a later call.
  [[nodiscard]] int SendText(const char* text, int reply_wanted);
  [[nodiscard]] int SendText(const char* bytes, size_t length, int reply_wanted);
  [[nodiscard]] int Quit();
  // The last failure with CR and LF turned into spaces, a copy of its own.
  ErrorCopy LastError() const { return error_.Copy(); }

  // The least bytes of message text that go out in one write (the last block of a
  // message may be shorter).
  static constexpr size_t kDataBlock = 1 << 16;

  int Greeted;               // 1 once HELO, or EHLO with a successful AUTH, was accepted
  CVSocket Socket;
  int LogEnabled;
  char AuthMechanisms[1001]; // what the EHLO reply lists after "AUTH ", upper-cased
  int Utf8Mail;              // 1 when the EHLO reply announced SMTPUTF8

  static constexpr size_t kReplyCapacity = 32000;  // a reply holds at most 31,999 bytes

 private:
  // Connects (with TLS when Socket.Tls asks for it) and reads the greeting.
  int Connect(const char* host, int port);
  // Sends the text held for the current block; false when it did not all go out.
  bool FlushData();
  // Sends what is held, then logs and sends a command; false when it did not all go out.
  bool SendCommand(const char* text, bool secret = false);
  // EHLO, STARTTLS and the handshake; 0 (the connection dropped) when any fails.
  int StartTls();
  // The last reply (an EHLO's) lists STARTTLS.
  bool OffersStartTls() const;
  // Reads one reply (all its lines) and logs it; false after a failed receive
  // (message 22). *code is the number the reply starts with.
  bool ReadReply(int* code);
  // Sends, reads and judges: 1 when the code is one of the accepted ones.
  int Exchange(const char* text, int accepted, int also_accepted);
  int AuthLogin(const char* user, const char* password);
  int AuthPlain(const char* user, const char* password);
  void FindAuthMechanisms();
  void SetError(int message) { error_.Set(message); }
  void SetErrorForCode(int code);

  std::unique_ptr<char[]> reply_;
  size_t reply_length_;
  SessionLog log_;
  SessionError error_;
  LineChannel channel_;
  std::vector<char> data_;  // message text not sent yet, less than kDataBlock
};

// The message number for a reply code that a step does not accept.
int SmtpCodeMessage(int code);

}  // namespace corvane
