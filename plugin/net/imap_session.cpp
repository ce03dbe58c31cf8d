// The IMAP4 session's life, its connection, and how one command goes out and comes back.
#include <climits>
#include <cstring>

#include "plugin/net/imap.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/session_timeout.h"
#include "plugin/net/tls_session.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

IMAP::IMAP(bool log_wanted, const char* log_path, int keep_alive_seconds)
    : Connected(0),
      Exists(0),
      Partial(0),
      Tag{},
      PartialSize(0),
      TagCounter(0),
      LogEnabled(log_wanted ? 1 : 0),
      DataLength(0),
      LogFile(log_wanted, log_path, LogLineEnds::kUnlessLf),
      Semaphore("IMAP4SessionSemaphore"),
      channel_(LineProtocol::kImap, Socket, LogFile, error_) {
  LogFile.WriteUntimed("--- Starting IMAP4 session..\n");
  SetError(Msg(164));
  // A failed keep-alive NOOP leaves its reason in the error text for the next look.
  keep_alive_.Start(keep_alive_seconds, [this] { (void)KeepAliveNoop(); });
}

IMAP::~IMAP() {
  keep_alive_.Stop();
  LogFile.WriteUntimed("--- Closing IMAP4 session..\n");
  LogFile.Close();
}

int IMAP::Connect(const char* host, int port) {
  carry_.clear();
  {
    SessionLock hold(Semaphore, Socket);
    if (!hold.held()) {
      SetError(Msg(149));
      return kImapConnectionFailed;
    }
    ShortMessage window(150);
    if (Socket.Connect(host, port, SessionTimeoutMs()) != 0) {
      char text[kImapErrorSize];
      ConnectFailureText(Socket, 149, text, sizeof text);
      SetError(text);
      return kImapConnectionFailed;
    }
    if (ReadResponse(false, 0, 0, nullptr) != kImapOk) {
      SetError(Msg(149));
      return kImapConnectionFailed;
    }
    NoteCapabilities();
    Connected = 1;
  }
  if (Socket.Tls.Mode == kSecurityStartTls && StartTls() != kImapOk) return kImapConnectionFailed;
  LogTls();
  return kImapOk;
}

bool IMAP::ConnectionWorks() const {
  return Connected != 0 && Socket.Handle >= 0 && Socket.Cancelled.load() == 0;
}

void IMAP::NextTag() {
  TagCounter = TagCounter == INT_MAX ? 1 : TagCounter + 1;
  FormatText(Tag, sizeof Tag, "CVL%d", TagCounter);
}

int IMAP::SendCommand(const char* text) {
  if (!Connected) return kImapConnectionFailed;
  NextTag();
  char line[kImapCommandLineSize];
  FormatText(line, sizeof line, "%s %s\r\n", Tag, text);
  // A send that fails drops the connection: part of a command may have gone out.
  return channel_.SendCommand(line) ? kImapOk : kImapConnectionFailed;
}

int IMAP::RunCommand(const char* text, const char* word, int progress_total,
                     int progress_start, const char* progress_title, bool typed) {
  if (!Connected) return kImapOk;
  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  int result = SendCommand(text);
  if (result == kImapOk) {
    result = ReadResponse(true, progress_total, progress_start, progress_title);
  }
  if (result == kImapNo || result == kImapBad) {
    if (word == nullptr) {
      SetError(Msg(152));
    } else {
      SetError(word, Msg(151));
    }
  }
  // An answer that breaks a limit fails the command with its own reason.
  if (typed && ResponseUsed > 0 && result != kImapNoMemory && ReadValues() != kImapOk &&
      result != kImapConnectionFailed) {
    result = kImapBad;
  }
  return result;
}

int IMAP::Refuse() {
  SetError(Msg(265));
  return kImapBad;
}

void IMAP::SetError(const char* text, const char* appended) { error_.Set(text, appended); }

void IMAP::LogResponse(const char* bytes, int length) {
  if (!LogFile.IsOpen()) return;
  const bool add_crlf = length == 0 || bytes[length - 1] != '\n';
  const platform::Piece pieces[] = {{"\n", 1},
                                    {bytes, static_cast<size_t>(length)},
                                    {"\r\n", add_crlf ? 2u : 0u},
                                    {"\r\n", 2}};
  LogFile.WriteUntimed(pieces, 4);
}

}  // namespace corvane
