// The IMAP4 session's security steps: STARTTLS after the greeting, the capabilities
// that decide how to log in, and AUTHENTICATE PLAIN for servers that refuse LOGIN.
#include <cctype>
#include <cstring>

#include "plugin/net/imap.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/session_timeout.h"
#include "plugin/net/tls_session.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Clears a secret when it goes out of scope, on every path.
template <size_t N>
struct Secret {
  char text[N] = {};
  ~Secret() {
    volatile char* p = text;
    for (size_t i = 0; i < N; ++i) p[i] = 0;
  }
};

bool IsAtomChar(char c) { return c > ' ' && c != '[' && c != ']' && c != '(' && c != ')' && c != '\x7f'; }

}  // namespace

void IMAP::NoteCapabilities() {
  // Only a CAPABILITY response (untagged, or the greeting's response code) counts.
  const char* text = GetResponse();
  bool listing = false;
  bool login_disabled = false;
  bool sasl_ir = false;
  bool start_tls = false;
  const char* at = text;
  while (*at != '\0') {
    while (*at != '\0' && !IsAtomChar(*at)) {
      if (*at == '\n') listing = false;
      ++at;
    }
    const char* start = at;
    while (IsAtomChar(*at)) ++at;
    const size_t length = static_cast<size_t>(at - start);
    if (length == 0) continue;
    auto is = [&](const char* word) { return length == strlen(word) && CompareNoCaseN(start, word, length) == 0; };
    if (is("CAPABILITY")) {
      listing = true;
    } else if (listing) {
      login_disabled = login_disabled || is("LOGINDISABLED");
      sasl_ir = sasl_ir || is("SASL-IR");
      start_tls = start_tls || is("STARTTLS");
    }
  }
  login_disabled_ = login_disabled;
  sasl_ir_ = sasl_ir;
  start_tls_offered_ = start_tls;
}

int IMAP::StartTls() {
  // A server without STARTTLS, or one that refuses it, ends the session: going on in
  // clear text is what the setting exists to prevent. The tagged OK's read is the last
  // clear-text read; whatever came after it is dropped with that response.
  int result = RunCommand("CAPABILITY", "CAPABILITY");
  if (result != kImapOk || !ConnectionWorks()) return kImapConnectionFailed;
  NoteCapabilities();
  if (start_tls_offered_) result = RunCommand("STARTTLS", "STARTTLS");
  if (!start_tls_offered_ || result != kImapOk) {
    Socket.Drop();
    SetError(Msg(360));
    return kImapConnectionFailed;
  }
  carry_.clear();  // bytes after the tagged OK were sent in clear text: never read them
  if (Socket.StartTls(SessionTimeoutMs()) != 0) {
    char text[kImapErrorSize];
    ConnectFailureText(Socket, 149, text, sizeof text);
    SetError(text);
    return kImapConnectionFailed;
  }
  // What the server offered in clear text may have been altered on the way.
  result = RunCommand("CAPABILITY", "CAPABILITY");
  if (result != kImapOk) return result;
  NoteCapabilities();
  return kImapOk;
}

void IMAP::LogTls() {
  char line[200];
  TlsLogLine(Socket, line, sizeof line);
  if (line[0] != '\0') LogFile.Write(line);
}

int IMAP::AuthenticatePlain(const char* user, const char* password) {
  // No authorization identity: the server derives it from the user name.
  const size_t user_length = strlen(user);
  const size_t password_length = strlen(password);
  Secret<256> plain;
  if (user_length + password_length + 2 > sizeof plain.text) return Refuse();
  memcpy(plain.text + 1, user, user_length);
  memcpy(plain.text + user_length + 2, password, password_length);
  Secret<Base64EncodedSize(sizeof plain.text) + 2> encoded;
  EncodeBase64(reinterpret_cast<const unsigned char*>(plain.text), user_length + password_length + 2, encoded.text,
               sizeof encoded.text);
  if (sasl_ir_) {
    Secret<kImapCommandTextSize> command;
    if (FormatText(command.text, sizeof command.text, "AUTHENTICATE PLAIN %s", encoded.text) + 1 >= sizeof command.text) {
      return Refuse();
    }
    return RunCommand(command.text, nullptr);
  }
  // Without SASL-IR the credentials follow the server's "+" continuation.
  if (!Connected) return kImapOk;
  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  int result = SendCommand("AUTHENTICATE PLAIN");
  if (result != kImapOk) return result;
  char line[1024];
  size_t used = 0;
  while (used == 0 || line[used - 1] != '\n') {
    if (used + 1 >= sizeof line) break;
    const int got = Socket.Receive(line + used, 1, SessionTimeoutMs());
    if (got <= 0) break;
    used += 1;
  }
  if (used < 2 || line[0] != '+' || line[used - 1] != '\n') {
    Socket.Drop();
    SetError(Msg(152));
    return kImapConnectionFailed;
  }
  LogResponse(line, static_cast<int>(used));
  AppendText(encoded.text, "\r\n");
  const int length = static_cast<int>(strlen(encoded.text));
  LogFile.Write(" > Sending: *\r\n");
  if (Socket.Send(encoded.text, length, SessionTimeoutMs()) != length) {
    Socket.Drop();
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  result = ReadResponse(true, 0, 0, nullptr);
  if (result == kImapNo || result == kImapBad) SetError(Msg(152));
  return result;
}

}  // namespace corvane
