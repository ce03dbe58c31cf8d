// The IMAP4 session's life, its connection, and how one command goes out and comes back.
#include <climits>
#include <cstring>

#include "platform/clock.h"
#include "plugin/net/imap.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/session_timeout.h"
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
      StopKeepAlive(0),
      KeepAliveSeconds(0),
      TagCounter(0),
      LogEnabled(log_wanted ? 1 : 0),
      DataLength(0),
      ErrorText{},
      LogFile(log_wanted, log_path, LogLineEnds::kUnlessLf),
      Semaphore("IMAP4SessionSemaphore") {
  LogFile.WriteUntimed("--- Starting IMAP4 session..\n");
  SetError(Msg(164));
  // The keep-alive thread starts only for a positive interval, and only after every member above
  // is initialized; otherwise KeepAliveSeconds stays 0.
  if (keep_alive_seconds > 0) {
    KeepAliveSeconds = keep_alive_seconds;
    KeepAliveThread = std::thread(&IMAP::KeepAliveLoop, this);
  }
}

IMAP::~IMAP() {
  // The stop flag is set under stop_mutex_ and announced through stop_signal_, and the thread is
  // joined before the log file closes.
  if (KeepAliveThread.joinable()) {
    {
      std::lock_guard<std::mutex> guard(stop_mutex_);
      StopKeepAlive = 1;
    }
    stop_signal_.notify_all();
    KeepAliveThread.join();
  }
  LogFile.WriteUntimed("--- Closing IMAP4 session..\n");
  LogFile.Close();
}

int IMAP::Connect(const char* host, int port) {
  // Carried bytes belong to an earlier connection and must never be read as this server's
  // greeting.
  carry_.clear();
  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(149));
    return kImapConnectionFailed;
  }
  ShortMessage window(150);
  if (Socket.Connect(host, port, SessionTimeoutMs()) != 0 ||
      ReadResponse(false, 0, 0, nullptr) != kImapOk) {
    SetError(Msg(149));
    return kImapConnectionFailed;
  }
  // Connected is set only once the greeting has arrived.
  Connected = 1;
  return kImapOk;
}

bool IMAP::ConnectionWorks() const {
  return Connected != 0 && Socket.Handle >= 0 && Socket.Cancelled.load() == 0;
}

void IMAP::NextTag() {
  // After INT_MAX the counter wraps to 1, so the number in the tag never turns negative.
  TagCounter = TagCounter == INT_MAX ? 1 : TagCounter + 1;
  FormatText(Tag, sizeof Tag, "CVL%d", TagCounter);
}

int IMAP::SendCommand(const char* text) {
  if (!Connected) return kImapConnectionFailed;
  NextTag();
  char line[kImapCommandLineSize];
  const size_t length = FormatText(line, sizeof line, "%s %s\r\n", Tag, text);
  LogCommand(line);
  if (Socket.Send(line, static_cast<int>(length), SessionTimeoutMs()) !=
      static_cast<int>(length)) {
    Socket.Drop();  // part of a command may have gone out
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  return kImapOk;
}

int IMAP::RunCommand(const char* text, const char* word, int progress_total,
                     int progress_start, const char* progress_title, bool typed) {
  // Without a connection nothing is sent, and the result is kImapOk rather than a failure.
  if (!Connected) return kImapOk;
  // The lock is held from the send to the end of the read, so no other holder of Semaphore can put
  // its command between this tag and its answer.
  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  int result = SendCommand(text);
  if (result == kImapOk) {
    result = ReadResponse(true, progress_total, progress_start, progress_title);
  }
  // For NO and BAD, the error text names the command word when one is given.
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

void IMAP::SetError(const char* text, const char* appended) {
  // error_mutex_ is also taken by LastError, so a copy never sees a half-written text.
  std::lock_guard<std::mutex> guard(error_mutex_);
  CopyText(ErrorText, text);
  if (appended != nullptr) AppendText(ErrorText, appended);
}

const char* IMAP::LastError() {
  {
    std::lock_guard<std::mutex> guard(error_mutex_);
    // Line ends are replaced only in the copy, so ErrorText keeps its CR and LF.
    CopyText(last_error_, ErrorText);
  }
  for (char* c = last_error_; *c != '\0'; ++c) {
    if (*c == '\r' || *c == '\n') *c = ' ';
  }
  return last_error_;
}

void IMAP::LogCommand(const char* line) {
  if (!LogFile.IsOpen()) return;
  char masked[kImapTagSize + 16];
  // A LOGIN command is logged as "tag LOGIN * *", so its user name and password never reach the
  // log file.
  if (strncmp(line + strlen(Tag) + 1, "LOGIN", 5) == 0) {
    FormatText(masked, sizeof masked, "%s LOGIN * *\r\n", Tag);
    line = masked;
  }
  const platform::LocalTime now = platform::GetLocalTime();
  char head[40];
  const size_t head_length = FormatText(head, sizeof head, " > Sending (%02d:%02d:%02d): ",
                                        now.hour, now.minute, now.second);
  const size_t length = strlen(line);
  // A CRLF is added only when the line lacks a final LF, so each entry ends exactly once.
  const bool add_crlf = length == 0 || line[length - 1] != '\n';
  const platform::Piece pieces[] = {
      {head, head_length}, {line, length}, {"\r\n", add_crlf ? 2u : 0u}};
  LogFile.WriteUntimed(pieces, 3);
}

void IMAP::LogResponse(const char* bytes, int length) {
  if (!LogFile.IsOpen()) return;
  const bool add_crlf = length == 0 || bytes[length - 1] != '\n';
  // Each logged response gets a line break before it and an extra CRLF after it, which sets it
  // apart from the entries around it.
  const platform::Piece pieces[] = {{"\n", 1},
                                    {bytes, static_cast<size_t>(length)},
                                    {"\r\n", add_crlf ? 2u : 0u},
                                    {"\r\n", 2}};
  LogFile.WriteUntimed(pieces, 4);
}

}  // namespace corvane
