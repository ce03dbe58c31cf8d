#include "plugin/net/smtp.h"

#include <cstdint>
#include <cstring>

#include "platform/socket.h"
#include "plugin/net/protocol_text.h"
#include "plugin/net/session_timeout.h"
#include "plugin/net/tls_session.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr int kAuthRefused = 259;
constexpr size_t kPlainArea = 1024;

// Clears a secret when it goes out of scope, on every path.
template <size_t N>
struct Wiped {
  char text[N] = {};
  ~Wiped() {
    volatile char* p = text;
    for (size_t i = 0; i < N; ++i) p[i] = 0;
  }
};

}  // namespace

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
      AuthMechanisms{},
      Utf8Mail(0),
      reply_(new char[kReplyCapacity]()),
      reply_length_(0),
      log_(log_wanted != 0, log_path, LogLineEnds::kUnlessLf),
      channel_(LineProtocol::kSmtp, Socket, log_, error_) {
  log_.Write("Starting SMTP session..\n");
  SetError(164);
}

SMTP::~SMTP() {
  // Text handed over goes out even when the message is abandoned after it: the server
  // sees the same bytes however the blocks fell, and drops the unfinished message.
  (void)FlushData();
  log_.Write("Closing SMTP session..\n");
  log_.Close();
  // The socket closes in order when it goes.
}

void SMTP::SetErrorForCode(int code) { SetError(SmtpCodeMessage(code)); }

bool SMTP::FlushData() {
  if (data_.empty()) return true;
  const bool sent = channel_.SendBytes(data_.data(), data_.size());
  data_.clear();
  return sent;
}

bool SMTP::SendCommand(const char* text, bool secret) { return FlushData() && channel_.SendCommand(text, secret); }

bool SMTP::ReadReply(int* code) {
  char* text = reply_.get();
  reply_length_ = 0;
  text[0] = '\0';
  bool complete = false;
  while (!complete) {
    const size_t line = channel_.LineLength();
    if (line == 0) {
      if (channel_.input_size() < kReplyCapacity - 1 - reply_length_) {
        const int got = channel_.Receive();
        if (got < 0) {
          SetError(22);
          return false;
        }
        if (got > 0) continue;
        // Closed by the server: judge what came.
        std::memcpy(text + reply_length_, channel_.input(), channel_.input_size());
        reply_length_ += channel_.input_size();
        channel_.Discard();
        break;
      }
    }
    if (line == 0 || line > kReplyCapacity - 1 - reply_length_) {
      // Longer than the reply text: what follows can no longer be read in step, so
      // the connection ends with the failed command.
      Socket.Drop();
      channel_.Discard();
      SetError(22);
      return false;
    }
    const char* bytes = channel_.input();
    // The last line of a reply has a space after its code; one that is the bare code
    // ends the reply as well.
    complete = line == 5 || (line > 5 && bytes[3] == ' ');
    std::memcpy(text + reply_length_, bytes, line);
    reply_length_ += line;
    channel_.Consume(line);
  }
  text[reply_length_] = '\0';
  log_.Write(text, reply_length_);
  // A reply answers one command: whatever follows it answers none.
  channel_.Discard();
  long long number = ScanNumber(text, text + reply_length_, nullptr);
  *code = number > 999 ? 999 : static_cast<int>(number);
  return true;
}

int SMTP::Exchange(const char* text, int accepted, int also_accepted) {
  if (!SendCommand(text)) return 0;
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code == accepted || code == also_accepted) return 1;
  SetErrorForCode(code);
  return 0;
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

int SMTP::Connect(const char* host, int port) {
  Utf8Mail = 0;
  if (Socket.Connect(host, port, SessionTimeoutMs()) != 0) {
    char text[kSessionErrorSize];
    ConnectFailureText(Socket, 71, text, sizeof(text));
    error_.Set(text, nullptr);
    return 0;
  }
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code != 220) {
    SetErrorForCode(code);
    return 0;
  }
  if (Socket.Tls.Mode == kSecurityStartTls && !StartTls()) return 0;
  char tls_line[200];
  TlsLogLine(Socket, tls_line, sizeof(tls_line));
  if (tls_line[0] != '\0') log_.Write(tls_line);
  return 1;
}

bool SMTP::OffersStartTls() const {
  const char* text = reply_.get();
  const char* end = text + reply_length_;
  for (const char* at = text; at < end;) {
    const char* line_end = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (line_end == nullptr) line_end = end;
    size_t length = static_cast<size_t>(line_end - at);
    if (length > 0 && at[length - 1] == '\r') --length;
    // "250-STARTTLS" or "250 STARTTLS", the keyword alone on its line.
    if (length == 12 && (at[3] == '-' || at[3] == ' ') && CompareNoCaseN(at + 4, "STARTTLS", 8) == 0) return true;
    at = line_end + 1;
  }
  return false;
}

int SMTP::StartTls() {
  // The EHLO before STARTTLS only tells whether it is offered; the caller's EHLO or
  // HELO after the handshake asks everything again. A server without it, or one that
  // refuses it, ends the session: nothing goes on in clear text.
  char local[80];
  LocalName(local);
  char command[1024];
  if (!FormatCommand(command, sizeof(command), "EHLO %s\r\n", local) || !Exchange(command, 250, 250)) return 0;
  int code = 0;
  if (!OffersStartTls() || !SendCommand("STARTTLS\r\n") || !ReadReply(&code) || code != 220) {
    Socket.Drop();
    SetError(360);
    return 0;
  }
  channel_.Discard();  // bytes after the 220 were sent in clear text: never read them
  if (Socket.StartTls(SessionTimeoutMs()) != 0) {
    char text[kSessionErrorSize];
    ConnectFailureText(Socket, 71, text, sizeof(text));
    error_.Set(text, nullptr);
    return 0;
  }
  return 1;
}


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
  UpperAscii(reply_.get());
  const char* text = reply_.get();
  Utf8Mail = 0;
  for (const char* at = FindText(text, "SMTPUTF8"); at != nullptr; at = FindText(at + 1, "SMTPUTF8")) {
    // A keyword line of its own: "250-SMTPUTF8" or "250 SMTPUTF8".
    const size_t offset = static_cast<size_t>(at - text);
    const char after = at[8];
    if (offset >= 4 && std::strncmp(at - 4, "250", 3) == 0 && (at[-1] == '-' || at[-1] == ' ') &&
        (offset == 4 || at[-5] == '\n') && (after == '\r' || after == '\n' || after == '\0' || after == ' ')) {
      Utf8Mail = 1;
    }
  }
  for (const char* at = FindText(text, "AUTH "); at != nullptr; at = FindText(at + 1, "AUTH ")) {
    size_t offset = static_cast<size_t>(at - text);
    // "250" then "-" or " " right before, at the start of the text or of a line.
    if (offset < 4) continue;
    const char* code = at - 4;
    if (code[0] != '2' || code[1] != '5' || code[2] != '0') continue;
    if (code != text && code[-1] != '\n') continue;
    CopyTextN(AuthMechanisms, sizeof(AuthMechanisms), at + 5, sizeof(AuthMechanisms) - 1);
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
  if (Base64EncodedSize(user_length) + 2 > sizeof(encoded) || Base64EncodedSize(password_length) + 2 > sizeof(encoded)) {
    // Too long for a command line: nothing is started that could not be finished.
    SetError(164);
    return 0;
  }
  if (!SendCommand("AUTH LOGIN\r\n")) return 0;
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code != 334) {
    SetError(kAuthRefused);
    return 0;
  }
  char command[1024];
  EncodeBase64(reinterpret_cast<const unsigned char*>(user), user_length, encoded, sizeof(encoded));
  FormatText(command, sizeof(command), "%s\r\n", encoded);
  if (!SendCommand(command)) return 0;
  // The server's answer to the user name is not judged: the password follows anyway.
  if (!ReadReply(&code)) return 0;
  Wiped<1024> secret;
  Wiped<1024> secret_command;
  EncodeBase64(reinterpret_cast<const unsigned char*>(password), password_length, secret.text, sizeof(secret.text));
  FormatText(secret_command.text, sizeof(secret_command.text), "%s\r\n", secret.text);
  if (!SendCommand(secret_command.text, true)) return 0;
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
  size_t count = 2 * user_length + password_length + 2;
  if (count > kPlainArea) {
    SetError(164);
    return 0;
  }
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
  if (!SendCommand(command.text)) return 0;
  int code = 0;
  if (!ReadReply(&code)) return 0;
  if (code != 235) {
    SetError(kAuthRefused);
    return 0;
  }
  return 1;
}

int SMTP::MailFrom(const char* address, bool utf8) {
  if (Greeted == 0) return 1;
  ShortMessage status(88);
  char command[1024];
  if (HasLineBreak(address) ||
      !FormatCommand(command, sizeof(command), "MAIL FROM:<%s>%s\r\n", address, utf8 ? " SMTPUTF8" : "")) {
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
  log_.Write(bytes, length);
  data_.insert(data_.end(), bytes, bytes + length);
  if (reply_wanted == 0) {
    if (data_.size() < kDataBlock) return 1;
    return FlushData() ? 1 : 0;
  }
  if (!FlushData()) return 0;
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
