/*
 * Runs one SMTP client conversation over Socket. Connect reads the 220 greeting, and Hello or
 * HelloAuth greet the server and set Greeted. MailFrom, RcptTo, Data, SendText and Quit talk to
 * the server only once Greeted is 1. Commands go out through SendCommand, which logs them, and
 * replies come back through ReadReply into reply_, which FindAuthMechanisms scans after EHLO.
 * Steps return 1 or 0, and a refused step leaves a message number's text in ErrorText for
 * LastError.
 */
#include "plugin/net/smtp.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/socket.h"
#include "plugin/net/protocol_text.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Most bytes one Receive may take, whatever room the reply buffer has left.
constexpr int kPiece = 1023;
constexpr int kAuthRefused = 259;
// Room for the PLAIN credential "user\0user\0password"; anything longer is refused before a byte
// is sent.
constexpr size_t kPlainArea = 1024;

// Clears a secret when it goes out of scope, on every path.
template <size_t N>
struct Wiped {
  char text[N] = {};
  ~Wiped() {
    // The volatile pointer keeps the compiler from dropping stores to an object that is about to
    // die.
    volatile char* p = text;
    for (size_t i = 0; i < N; ++i) p[i] = 0;
  }
};

}  // namespace

// Each listed code has its own message number; any other code, a 2xx one included, gets the shared
// one.
int SmtpCodeMessage(int code) {
  switch (code) {
    case 421: return 56;
    case 450: return 57;
    case 451: return 58;
    case 452: return 59;
    case 500: return 60;
    case 501: return 61;
    case 503: return 63;
    case 504: return 64;
    case 550: return 65;
    case 551: return 66;
    case 552: return 67;
    case 553: return 68;
    case 554: return 69;
    default: return 70;
  }
}

SMTP::SMTP(int log_wanted, const char* log_path)
    : Greeted(0),
      LogEnabled(log_wanted),
      ErrorText{},
      AuthMechanisms{},
      reply_(new char[kReplyCapacity]()),
      reply_length_(0),
      log_(log_wanted != 0, log_path, LogLineEnds::kUnlessLf) {
  log_.Write("Starting SMTP session..\n");
  // Gives LastError a text before any step has failed.
  SetError(164);
}

SMTP::~SMTP() {
  // Only the log is closed here: no QUIT goes out.
  log_.Write("Closing SMTP session..\n");
  log_.Close();
  // The socket closes in order when it goes.
}

void SMTP::SetError(int message) { CopyText(ErrorText, Msg(message)); }

void SMTP::SetErrorForCode(int code) { SetError(SmtpCodeMessage(code)); }

const char* SMTP::LastError() {
  // Rewrites ErrorText in place and returns the member itself, so the text changes with the next
  // SetError.
  for (char* p = ErrorText; *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') *p = ' ';
  }
  return ErrorText;
}

bool SMTP::SendCommand(const char* text, const char* log_text) {
  // log_text is what the log sees, so a secret can be logged as "*" while text goes out whole.
  log_.Write(log_text);
  int length = static_cast<int>(std::strlen(text));
  // Only a send of every byte within the time-out counts as success.
  return Socket.Send(text, length, SessionTimeoutMs()) == length;
}

bool SMTP::ReadReply(int* code) {
  char* text = reply_.get();
  reply_length_ = 0;
  text[0] = '\0';
  size_t line_start = 0;
  bool complete = false;
  while (!complete) {
    // One byte stays free for the terminator, so reply_length_ never passes kReplyCapacity - 1.
    size_t room = kReplyCapacity - 1 - reply_length_;
    if (room == 0) {
      // Longer than the reply text: what follows can no longer be read in step, so
      // the connection ends with the failed command.
      Socket.Drop();
      SetError(22);
      return false;
    }
    int got = Socket.Receive(text + reply_length_, static_cast<int>(room < kPiece ? room : kPiece), SessionTimeoutMs());
    if (got < 0) {
      SetError(22);
      return false;
    }
    if (got == 0) break;  // closed by the server: judge what came
    // Only the new bytes (and a CR just before them) can end a line.
    size_t scan = reply_length_ > 0 ? reply_length_ - 1 : 0;
    reply_length_ += static_cast<size_t>(got);
    text[reply_length_] = '\0';
    std::optional<size_t> last_line;
    // line_start carries across receives, while last_line is set only when this receive ended a
    // line. Example: "250-SIZE\r\n250 OK\r\n" ends lines starting at 0 and 10. The last has length
    // 18-2-10 = 6 with a space at 13, so the reply is complete.
    for (const char* crlf; (crlf = FindBytes(text + scan, reply_length_ - scan, "\r\n", 2)) != nullptr;) {
      size_t end = static_cast<size_t>(crlf - text);
      last_line = line_start;
      line_start = end + 2;
      scan = end + 2;
    }
    if (last_line) {
      // The last line of a reply has a space after its code; one that is the bare code
      // ends the reply as well.
      size_t length = line_start - 2 - *last_line;
      complete = length == 3 || (length > 3 && text[*last_line + 3] == ' ');
    }
  }
  log_.Write(text, reply_length_);
  // The code is what ScanNumber reads from the reply, held to at most 999.
  long long number = ScanNumber(text, text + reply_length_, nullptr);
  *code = number > 999 ? 999 : static_cast<int>(number);
  return true;
}

int SMTP::Exchange(const char* text, int accepted, int also_accepted) {
  // A failed send or receive returns 0 at once; only a reply with neither accepted code sets its
  // code's message.
  if (!SendCommand(text, text)) return 0;
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code == accepted || code == also_accepted) return 1;
  SetErrorForCode(code);
  return 0;
}

int SMTP::Connect(const char* host, int port) {
  if (Socket.Connect(host, port, SessionTimeoutMs()) != 0) {
    SetError(71);
    return 0;
  }
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code != 220) {
    SetErrorForCode(code);
    return 0;
  }
  return 1;
}

namespace {

// The name the server is greeted with: the machine's, or "localhost" when it cannot
// be read or would not make a one-line command.
void LocalName(char (&name)[80]) {
  if (!platform::LocalHostName(name, sizeof(name)) || HasLineBreak(name) || std::strchr(name, ' ') != nullptr) {
    CopyText(name, "localhost");
  }
}

}  // namespace

int SMTP::Hello(const char* host, int port) {
  ShortMessage status(87);
  char local[80];
  LocalName(local);
  if (!Connect(host, port)) return 0;
  char command[1024];
  if (!FormatCommand(command, sizeof(command), "HELO %s\r\n", local)) return 0;
  if (!Exchange(command, 250, 250)) return 0;
  Greeted = 1;
  return 1;
}

void SMTP::FindAuthMechanisms() {
  // Upper-cases the reply in place after ReadReply has logged it, so matching ignores case.
  UpperAscii(reply_.get());
  const char* text = reply_.get();
  // Only the first "AUTH " that sits four bytes after a "250" opening a line counts; with none,
  // AuthMechanisms keeps what it held. Example: "250-AUTH LOGIN PLAIN\r\n" yields "LOGIN PLAIN".
  for (const char* at = FindText(text, "AUTH "); at != nullptr; at = FindText(at + 1, "AUTH ")) {
    size_t offset = static_cast<size_t>(at - text);
    // "250" then "-" or " " right before, at the start of the text or of a line.
    if (offset < 4) continue;
    const char* code = at - 4;
    if (code[0] != '2' || code[1] != '5' || code[2] != '0') continue;
    if (code != text && code[-1] != '\n') continue;
    CopyTextN(AuthMechanisms, sizeof(AuthMechanisms), at + 5, sizeof(AuthMechanisms) - 1);
    // The copy may run past the line, so it is cut at the first CR or LF.
    AuthMechanisms[std::strcspn(AuthMechanisms, "\r\n")] = '\0';
    return;
  }
}

int SMTP::HelloAuth(const char* host, int port, const char* user, const char* password) {
  ShortMessage status(87);
  char local[80];
  LocalName(local);
  if (!Connect(host, port)) return 0;
  char command[1024];
  if (!FormatCommand(command, sizeof(command), "EHLO %s\r\n", local)) return 0;
  if (!Exchange(command, 250, 250)) return 0;
  FindAuthMechanisms();
  // LOGIN goes first when it appears anywhere in the list. When the first mechanism gives 0, the
  // other is tried on the same connection.
  bool login_first = FindText(AuthMechanisms, "LOGIN") != nullptr;
  int result = login_first ? AuthLogin(user, password) : AuthPlain(user, password);
  if (result == 0) result = login_first ? AuthPlain(user, password) : AuthLogin(user, password);
  if (result == 1) Greeted = 1;
  return result;
}

int SMTP::AuthLogin(const char* user, const char* password) {
  const size_t user_length = std::strlen(user);
  const size_t password_length = std::strlen(password);
  char encoded[1024];
  // The +2 is for CRLF. Both lengths are checked before AUTH LOGIN goes out, so no exchange is
  // left half done.
  if (Base64EncodedSize(user_length) + 2 > sizeof(encoded) || Base64EncodedSize(password_length) + 2 > sizeof(encoded)) {
    // Too long for a command line: nothing is started that could not be finished.
    SetError(164);
    return 0;
  }
  if (!SendCommand("AUTH LOGIN\r\n", "AUTH LOGIN\r\n")) return 0;
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code != 334) {
    SetError(kAuthRefused);
    return 0;
  }
  char command[1024];
  EncodeBase64(reinterpret_cast<const unsigned char*>(user), user_length, encoded, sizeof(encoded));
  FormatText(command, sizeof(command), "%s\r\n", encoded);
  if (!SendCommand(command, command)) return 0;
  // The server's answer to the user name is not judged: the password follows anyway.
  if (!ReadReply(&code)) return 0;
  // The password exists only as base64 in these two buffers, which are cleared on every return;
  // the log gets "*".
  Wiped<1024> secret;
  Wiped<1024> secret_command;
  EncodeBase64(reinterpret_cast<const unsigned char*>(password), password_length, secret.text, sizeof(secret.text));
  FormatText(secret_command.text, sizeof(secret_command.text), "%s\r\n", secret.text);
  if (!SendCommand(secret_command.text, "*")) return 0;
  if (!ReadReply(&code)) return 0;
  if (code != 235) {
    SetError(kAuthRefused);
    return 0;
  }
  return 1;
}

int SMTP::AuthPlain(const char* user, const char* password) {
  // Authorization and authentication identity are both the user name.
  size_t user_length = std::strlen(user);
  size_t password_length = std::strlen(password);
  // Two NUL separators join the parts: user "ab" and password "xyz" give 2*2+3+2 = 9 bytes,
  // "ab\0ab\0xyz".
  size_t count = 2 * user_length + password_length + 2;
  if (count > kPlainArea) {
    SetError(164);
    return 0;
  }
  // The zero-filled area already holds the separators at user_length and 2*user_length+1.
  Wiped<kPlainArea> area;
  std::memcpy(area.text, user, user_length);
  std::memcpy(area.text + user_length + 1, user, user_length);
  std::memcpy(area.text + 2 * user_length + 2, password, password_length);
  Wiped<Base64EncodedSize(kPlainArea)> encoded;
  EncodeBase64(reinterpret_cast<const unsigned char*>(area.text), count, encoded.text, sizeof(encoded.text));
  Wiped<1024> command;
  if (!FormatCommand(command.text, sizeof(command.text), "AUTH %s %s\r\n", "PLAIN", encoded.text)) {
    SetError(164);
    return 0;
  }
  if (!SendCommand(command.text, "AUTH PLAIN *\r\n")) return 0;
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code != 235) {
    SetError(kAuthRefused);
    return 0;
  }
  return 1;
}

int SMTP::MailFrom(const char* address) {
  // Without a successful hello these steps report success and send nothing.
  if (Greeted == 0) return 1;
  ShortMessage status(88);
  char command[1024];
  if (HasLineBreak(address) || !FormatCommand(command, sizeof(command), "MAIL FROM:<%s>\r\n", address)) {
    // A line break would end the command early and start another one.
    SetError(164);
    return 0;
  }
  return Exchange(command, 250, 250);
}

int SMTP::RcptTo(const char* address) {
  if (Greeted == 0) return 1;
  ShortMessage status(89);
  char command[1024];
  if (HasLineBreak(address) || !FormatCommand(command, sizeof(command), "RCPT TO:<%s>\r\n", address)) {
    SetError(164);
    return 0;
  }
  // A recipient may be answered with 250 or 251.
  return Exchange(command, 250, 251);
}

int SMTP::Data() {
  if (Greeted == 0) return 1;
  return Exchange("DATA\r\n", 354, 354);
}

int SMTP::SendText(const char* text, int reply_wanted) {
  return SendText(text, text != nullptr ? std::strlen(text) : 0, reply_wanted);
}

int SMTP::SendText(const char* bytes, size_t length, int reply_wanted) {
  if (Greeted == 0) return 1;
  // The text is logged before it is sent, so a failed send still shows in the log.
  log_.Write(bytes, length);
  if (length > static_cast<size_t>(INT32_MAX)) return 0;
  if (Socket.Send(bytes, static_cast<int>(length), SessionTimeoutMs()) != static_cast<int>(length)) return 0;
  if (reply_wanted == 0) return 1;
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code == 250) return 1;
  SetErrorForCode(code);
  return 0;
}

int SMTP::Quit() {
  if (Greeted == 0) return 1;
  ShortMessage status(91);
  return Exchange("QUIT\r\n", 221, 221);
}

}  // namespace corvane
