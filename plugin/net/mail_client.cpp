#include "plugin/net/mail_client.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plugin/net/dot_unstuffer.h"
#include "plugin/net/protocol_text.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/session_timeout.h"
#include "plugin/net/tls_session.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/progress.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr size_t kInitialReplyCapacity = 2048;
constexpr int kCapacityStep = 1024;
// Bytes of TOP commands in flight at most: little enough that a server which reads one
// command at a time holds them unread without trouble, and where it announces
// PIPELINING enough for thousands of messages in one write.
constexpr size_t kCautiousWindow = 4096;
constexpr size_t kPipelinedWindow = 65536;
constexpr char kTerminator[] = "\r\n.\r\n";
constexpr size_t kTerminatorLength = 5;

// A sign before a figure: no count or size of POP3 has one.
bool IsSign(const char* p, const char* end) { return p < end && (*p == '-' || *p == '+'); }

// The end of a figure as the server wrote it: the next blank or line end.
const char* FigureEnd(const char* p, const char* end) {
  while (p < end && *p != '\r' && *p != '\n' && *p != ' ' && *p != '\t') ++p;
  return p;
}

}  // namespace

MailClient::MailClient(int log_wanted, const char* log_path, int keep_alive_seconds)
    : Count(0),
      TotalSize(0),
      LoggedIn(0),
      ReplyCapacity(0),
      LogEnabled(log_wanted),
      ProgressTitle{},
      ProgressTotal(0),
      reply_length_(0),
      log_(log_wanted != 0, log_path, LogLineEnds::kUnlessCrOrLf),
      channel_(LineProtocol::kPop3, Socket, log_, error_),
      semaphore_("POP3SessionSemaphore") {
  if (ReserveReply(kInitialReplyCapacity)) ReplyCapacity = static_cast<int>(kInitialReplyCapacity);
  log_.Write("Starting MailClient..\n");
  SetError(164);
  // A failed keep-alive NOOP leaves its reason in the error text for the next look.
  keep_alive_.Start(keep_alive_seconds, [this] { (void)Noop(); });
}

MailClient::~MailClient() {
  keep_alive_.Stop();
  reply_.Release();
  reply_length_ = 0;
  ReplyCapacity = 0;
  log_.Write("Closing MailClient..\n");
  log_.Close();
  Sizes.reset();
  Numbers.reset();
  // The socket closes in order when it goes.
}

void MailClient::SetConnectError(int message) {
  char text[kSessionErrorSize];
  ConnectFailureText(Socket, message, text, sizeof(text));
  error_.Set(text, nullptr);
}

int MailClient::StartTls() {
  // A refusal ends the session: going on in clear text is what STARTTLS was chosen
  // to prevent. Whatever followed the +OK in the input is dropped before the handshake.
  if (!Send("STLS\r\n")) return 0;
  if (!ReadReply(ReplyKind::kSimple, 360)) {
    Socket.Drop();
    return 0;
  }
  channel_.Discard();
  if (Socket.StartTls(SessionTimeoutMs()) != 0) {
    SetConnectError(23);
    return 0;
  }
  return 1;
}

const char* MailClient::MessageText() const {
  if (reply_.empty()) return "";
  const char* start = reply_.data();
  const void* lf = std::memchr(start, '\n', reply_length_);
  return lf != nullptr ? static_cast<const char*>(lf) + 1 : start;
}

size_t MailClient::MessageLength() const {
  if (reply_.empty()) return 0;
  return reply_length_ - static_cast<size_t>(MessageText() - reply_.data());
}

int MailClient::SizeOf(int number) const {
  if (Numbers == nullptr || Sizes == nullptr) return 1;
  for (int i = 0; i < Count; ++i) {
    if (Numbers[i] == number) return Sizes[i];
  }
  return 1;
}

bool MailClient::ReserveReply(size_t bytes) {
  if (reply_.Reserve(bytes)) return true;
  reply_length_ = 0;
  ReplyCapacity = 0;
  return false;
}

int MailClient::ReadStatusLine(StatusArea* area) {
  std::memset(area->bytes, 0, sizeof(area->bytes));
  area->length = 0;
  for (;;) {
    const size_t line = channel_.LineLength();
    const size_t most = sizeof(area->bytes) - 1;
    if (line > most || (line == 0 && channel_.input_size() >= most)) {
      // A first line longer than the area: the rest of the conversation cannot be
      // read in step any more, so the connection ends with the failed command.
      Socket.Drop();
      channel_.Discard();
      SetError(22);
      return 0;
    }
    if (line > 0) {
      std::memcpy(area->bytes, channel_.input(), line);
      area->length = line;
      channel_.Consume(line);
      return 1;
    }
    if (channel_.Receive() <= 0) {
      // A closed connection is a failed receive too: there is no more to wait for.
      SetError(22);
      return 0;
    }
  }
}

bool MailClient::EndReply(bool multi_line) {
  if (replies_awaited_ > 0) --replies_awaited_;
  if (replies_awaited_ > 0 || channel_.input_size() == 0) return true;
  if (!multi_line) {
    // Bytes after a one-line reply answer nothing that was asked; they are let go.
    channel_.Discard();
    return true;
  }
  // Bytes after the end of a multi-line reply answer nothing that was asked: the
  // conversation is out of step, and neither this reply nor anything read later can
  // be trusted.
  channel_.Discard();
  Socket.Drop();
  SetError(302);
  return false;
}

int MailClient::ReadMultiLine(const StatusArea& area, const char* progress_title, int progress_total) {
  if (reply_.empty()) {
    if (!ReserveReply(kInitialReplyCapacity)) {
      SetError(16);
      return 0;
    }
    if (ReplyCapacity < static_cast<int>(kInitialReplyCapacity)) ReplyCapacity = static_cast<int>(kInitialReplyCapacity);
  }
  std::memcpy(reply_.data(), area.bytes, area.length);
  reply_length_ = area.length;
  reply_.data()[reply_length_] = '\0';
  std::optional<Progress> progress;
  if (progress_title != nullptr && progress_title[0] != '\0') {
    progress.emplace(progress_total, progress_title);
    progress->Update(static_cast<int64_t>(reply_length_));
  }
  // The status line's CR LF may begin the terminator.
  size_t searched = reply_length_ >= 2 ? reply_length_ - 2 : 0;
  for (;;) {
    const size_t held = channel_.input_size();
    if (held > 0) {
      // Only this reply's bytes are taken: the next one may follow in the same input.
      const char* in = channel_.input();
      size_t taken = held;
      bool ended = false;
      for (size_t at = searched; at < reply_length_ && !ended; ++at) {
        // An end mark begun in what is held already and finished by the new bytes.
        const size_t begun = reply_length_ - at;
        if (begun >= kTerminatorLength || held < kTerminatorLength - begun) continue;
        if (std::memcmp(reply_.data() + at, kTerminator, begun) == 0 &&
            std::memcmp(in, kTerminator + begun, kTerminatorLength - begun) == 0) {
          taken = kTerminatorLength - begun;
          ended = true;
        }
      }
      if (!ended) {
        const char* found = FindBytes(in, held, kTerminator, kTerminatorLength);
        if (found != nullptr) {
          taken = static_cast<size_t>(found - in) + kTerminatorLength;
          ended = true;
        }
      }
      if (!ReserveReply(reply_length_ + taken + 1)) {
        SetError(16);
        return 0;
      }
      std::memcpy(reply_.data() + reply_length_, in, taken);
      reply_length_ += taken;
      channel_.Consume(taken);
      reply_.data()[reply_length_] = '\0';
      // The capacity as reported: 2048 and steps of 1024, always above what is held.
      while (reply_length_ >= static_cast<size_t>(ReplyCapacity) && ReplyCapacity <= INT_MAX - kCapacityStep) {
        ReplyCapacity += kCapacityStep;
      }
      if (progress) progress->Update(static_cast<int64_t>(reply_length_));
      if (ended) return EndReply(true) ? 1 : 0;
      // Only the last four bytes held can begin a match that the next piece completes.
      searched = reply_length_ >= kTerminatorLength - 1 ? reply_length_ - (kTerminatorLength - 1) : 0;
    }
    if (channel_.Receive() <= 0) {
      SetError(22);
      return 0;
    }
  }
}

int MailClient::ParseStat(const StatusArea& area) {
  Count = 0;
  Sizes.reset();
  Numbers.reset();
  const char* p = area.bytes;
  const char* end = area.bytes + area.length;
  p = SkipToBlank(p, end);
  if (p == end) return 1;
  ++p;
  const char* after_first = p;
  const char* count_text = SkipBlanks(p, end);
  long long count = ScanNumber(count_text, end, nullptr);
  if (IsSign(count_text, end) || count > kMostMessages) {
    // A negative count or one no listing can hold: refused before anything is allocated
    // for it, with the figure as the server wrote it.
    char figure[24];
    CopyTextN(figure, sizeof(figure), count_text, static_cast<size_t>(FigureEnd(count_text, end) - count_text));
    char text[kSessionErrorSize];
    FormatMsg(text, sizeof(text), 300, "The server announces %s messages; a listing holds at most %d.",
              figure, kMostMessages);
    error_.Set(text, nullptr);
    return 0;
  }
  Count = static_cast<int>(count);
  if (Count > 0) {
    // calloc: zeroed without touching the pages.
    Sizes.reset(static_cast<int*>(std::calloc(static_cast<size_t>(Count), sizeof(int))));
    Numbers.reset(static_cast<int*>(std::calloc(static_cast<size_t>(Count), sizeof(int))));
    if (Sizes == nullptr || Numbers == nullptr) {
      Count = 0;
      Sizes.reset();
      Numbers.reset();
      SetError(16);
      return 0;
    }
  }
  p = SkipToBlank(after_first, end);
  if (p == end) return 1;
  ++p;
  const char* total_text = SkipBlanks(p, end);
  if (IsSign(total_text, end)) {
    Count = 0;
    Sizes.reset();
    Numbers.reset();
    SetError(301);
    return 0;
  }
  long long total = ScanNumber(total_text, end, nullptr);
  TotalSize = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
  return 1;
}

int MailClient::ParseList() {
  const char* data = reply_.data();
  const char* end = data + reply_length_;
  const char* crlf = FindBytes(data, reply_length_, "\r\n", 2);
  if (crlf == nullptr) {
    SetError(21);
    return 0;
  }
  const char* p = crlf + 2;
  int position = 1;
  while (p < end && *p != '.') {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* line_end = lf != nullptr ? static_cast<const char*>(lf) : end;
    // "number size", each a plain decimal that fits: a sign, a missing figure or one
    // too large would give an item that is no message of this mailbox.
    const char* digits_end = nullptr;
    long long number = ScanNumber(p, line_end, &digits_end);
    const char* size_text = SkipBlanks(digits_end, line_end);
    const bool number_read = digits_end > p && size_text > digits_end;
    const char* size_end = nullptr;
    long long size = ScanNumber(size_text, line_end, &size_end);
    if (!number_read || size_end == size_text || number < 1 || number > INT_MAX || size > INT_MAX) {
      SetError(21);
      return 0;
    }
    if (position > Count || Numbers == nullptr || Sizes == nullptr) {
      SetError(16);
      return 0;
    }
    Numbers[position - 1] = static_cast<int>(number);
    Sizes[position - 1] = static_cast<int>(size);
    ++position;
    p = line_end < end ? line_end + 1 : end;
  }
  // Fewer entries than STAT counted: the listing holds the messages that were listed,
  // never entries of zeros.
  Count = position - 1;
  return 1;
}

int MailClient::ReadReply(ReplyKind kind, int negative_message) {
  StatusArea area;
  if (!ReadStatusLine(&area)) return 0;
  const bool negative = CompareNoCaseN(area.bytes, "-ERR", 4) == 0;
  last_reply_negative_ = negative;
  const bool multi_line = kind == ReplyKind::kList || kind == ReplyKind::kRetrieve || kind == ReplyKind::kTop;
  if (!multi_line || negative) {
    log_.Write(area.bytes, area.length);
    EndReply(false);
    if (negative) {
      SetError(negative_message);
      return 0;
    }
    return kind == ReplyKind::kStat ? ParseStat(area) : 1;
  }
  if (!ReadMultiLine(area, kind == ReplyKind::kRetrieve ? ProgressTitle : "", ProgressTotal)) return 0;
  log_.Write(reply_.data(), reply_length_);
  return kind == ReplyKind::kList ? ParseList() : 1;
}

bool MailClient::Send(const char* command) {
  if (!channel_.SendCommand(command)) return false;
  ++replies_awaited_;
  return true;
}

int MailClient::RunCommand(int window, const char* text, ReplyKind kind, int negative_message) {
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  std::optional<ShortMessage> status;
  if (window != 0) status.emplace(window);
  if (!Send(text)) return 0;
  return ReadReply(kind, negative_message);
}

int MailClient::Login(const char* host, const char* user, const char* password, int port) {
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  ShortMessage status(92);
  if (HasLineBreak(user) || HasLineBreak(password)) {
    // A line break would end the command early and start another one.
    SetError(164);
    return 0;
  }
  if (Socket.Connect(host, port, SessionTimeoutMs()) != 0) {
    SetConnectError(23);
    return 0;
  }
  StatusArea greeting;
  if (!ReadStatusLine(&greeting)) return 0;
  log_.Write(greeting.bytes, greeting.length);
  EndReply(false);
  if (CompareNoCaseN(greeting.bytes, "-ERR", 4) == 0) {
    SetError(23);
    return 0;
  }
  if (Socket.Tls.Mode == kSecurityStartTls && !StartTls()) return 0;
  char tls_line[200];
  TlsLogLine(Socket, tls_line, sizeof(tls_line));
  if (tls_line[0] != '\0') log_.Write(tls_line);
  char command[1024];
  if (!FormatCommand(command, sizeof(command), "USER %s\r\n", user) || !Send(command)) return 0;
  if (!ReadReply(ReplyKind::kSimple, 24)) return 0;
  const bool formatted = FormatCommand(command, sizeof(command), "PASS %s\r\n", password);
  const bool sent = formatted && Send(command);
  std::memset(command, 0, sizeof(command));
  if (!sent) return 0;
  if (!ReadReply(ReplyKind::kSimple, 25)) return 0;
  LoggedIn.store(1);
  return 1;
}

int MailClient::Stat() {
  if (LoggedIn.load() == 0) return 0;
  return RunCommand(0, "STAT\r\n", ReplyKind::kStat, 29);
}

int MailClient::List() {
  if (LoggedIn.load() == 0) return 0;
  return RunCommand(0, "LIST\r\n", ReplyKind::kList, 30);
}

int MailClient::Top(int number, int lines) {
  if (LoggedIn.load() == 0) return 0;
  char command[64];
  FormatText(command, sizeof(command), "TOP %d %d\r\n", number, lines);
  return RunCommand(0, command, ReplyKind::kTop, 31);
}

bool MailClient::LearnPipelining() {
  if (pipelining_ < 0) {
    pipelining_ = 0;
    if (!Send("CAPA\r\n")) return false;
    StatusArea area;
    if (!ReadStatusLine(&area)) return false;
    if (CompareNoCaseN(area.bytes, "-ERR", 4) == 0) {
      // A server without CAPA: one that pipelines nothing it has not announced.
      log_.Write(area.bytes, area.length);
      EndReply(false);
      return true;
    }
    if (!ReadMultiLine(area, "", 0)) return false;
    log_.Write(reply_.data(), reply_length_);
    const char* text = MessageText();
    const char* end = reply_.data() + reply_length_;
    for (const char* line = text; line < end;) {
      const void* lf = std::memchr(line, '\n', static_cast<size_t>(end - line));
      const char* line_end = lf != nullptr ? static_cast<const char*>(lf) : end;
      const size_t length = static_cast<size_t>(line_end - line);
      if (length >= 10 && CompareNoCaseN(line, "PIPELINING", 10) == 0 &&
          (length == 10 || line[10] == '\r' || line[10] == ' ')) {
        pipelining_ = 1;
      }
      line = line_end + 1;
    }
  }
  return true;
}

int MailClient::TopEach(const int* numbers, int count, int lines, const HeaderSink& header) {
  if (LoggedIn.load() == 0) return 0;
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  if (!LearnPipelining()) return 0;
  const size_t window = pipelining_ == 1 ? kPipelinedWindow : kCautiousWindow;
  std::vector<unsigned char> lengths(static_cast<size_t>(count));
  std::string batch;
  size_t in_flight = 0;
  int sent = 0;
  for (int read = 0; read < count; ++read) {
    batch.clear();
    while (sent < count) {
      char command[64];
      const size_t length = FormatText(command, sizeof(command), "TOP %d %d\r\n", numbers[sent], lines);
      // A window always holds at least the command whose reply is read next.
      if (sent > read && in_flight + batch.size() + length > window) break;
      batch.append(command, length);
      lengths[static_cast<size_t>(sent)] = static_cast<unsigned char>(length);
      ++sent;
    }
    if (!batch.empty()) {
      if (!channel_.SendCommands(batch.data(), batch.size())) return 0;
      in_flight += batch.size();
      replies_awaited_ += static_cast<int>(std::count(batch.begin(), batch.end(), '\n'));
    }
    last_reply_negative_ = false;
    const int got = ReadReply(ReplyKind::kTop, 31);
    in_flight -= lengths[static_cast<size_t>(read)];
    if (got == 1) {
      header(read, MessageText(), MessageLength());
    } else if (last_reply_negative_) {
      header(read, nullptr, 0);
    } else {
      // The replies still awaited can no longer be told apart: the session ends here.
      Socket.Drop();
      channel_.Discard();
      replies_awaited_ = 0;
      return 0;
    }
  }
  return 1;
}

int MailClient::Retrieve(int number, int flags) {
  if (LoggedIn.load() == 0) return 0;
  char command[64];
  FormatText(command, sizeof(command), "RETR %d\r\n", number);
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  if (!Send(command)) return 0;
  SetProgressFor(number, flags);
  return ReadReply(ReplyKind::kRetrieve, 31);
}

void MailClient::SetProgressFor(int number, int flags) {
  if ((flags & kRetrieveSilent) == 0) {
    FormatMsg(ProgressTitle, sizeof(ProgressTitle), 83, "message %d", number);
    ProgressTotal = SizeOf(number);
  } else {
    ProgressTitle[0] = '\0';
    ProgressTotal = 0;
  }
}

int MailClient::RetrieveInto(int number, int flags, const TextSink& write, size_t* message_size) {
  *message_size = 0;
  if (LoggedIn.load() == 0) return 0;
  char command[64];
  FormatText(command, sizeof(command), "RETR %d\r\n", number);
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  if (!Send(command)) return 0;
  SetProgressFor(number, flags);
  StatusArea area;
  if (!ReadStatusLine(&area)) return 0;
  if (CompareNoCaseN(area.bytes, "-ERR", 4) == 0) {
    log_.Write(area.bytes, area.length);
    EndReply(false);
    SetError(31);
    return 0;
  }
  // One log entry as for a reply held whole: the time, the status line, the rest as it came.
  log_.Write(area.bytes, area.length);
  std::optional<Progress> progress;
  if (ProgressTitle[0] != '\0') {
    progress.emplace(ProgressTotal, ProgressTitle);
    progress->Update(static_cast<int64_t>(area.length));
  }
  int64_t received = static_cast<int64_t>(area.length);
  DotUnstuffer unstuffer(area.length >= 2 && area.bytes[area.length - 2] == '\r');
  std::vector<char> text;
  text.reserve(2 * LineChannel::kInputCapacity);
  bool writing = true;
  for (;;) {
    if (channel_.input_size() > 0) {
      const size_t used = unstuffer.Feed(channel_.input(), channel_.input_size(), &text);
      const platform::Piece taken = {channel_.input(), used};
      log_.WriteUntimed(&taken, 1);
      channel_.Consume(used);
      received += static_cast<int64_t>(used);
      *message_size += text.size();
      if (writing && !text.empty()) writing = write(text.data(), text.size());
      text.clear();
      if (progress) progress->Update(received);
      if (unstuffer.done()) break;
    }
    if (channel_.Receive() <= 0) {
      SetError(22);
      return 0;
    }
  }
  return EndReply(true) ? 1 : 0;
}

int MailClient::Delete(int number) {
  if (LoggedIn.load() == 0) return 0;
  char command[64];
  FormatText(command, sizeof(command), "DELE %d\r\n", number);
  const int deleted = RunCommand(94, command, ReplyKind::kSimple, 27);
  deletes_pending_ += deleted;
  return deleted;
}

int MailClient::Reset() {
  if (LoggedIn.load() == 0) return 0;
  const int reset = RunCommand(96, "RSET\r\n", ReplyKind::kSimple, 28);
  if (reset == 1) deletes_pending_ = 0;
  return reset;
}

int MailClient::Quit() {
  if (LoggedIn.load() == 0) return 1;
  const int quit = RunCommand(95, "QUIT\r\n", ReplyKind::kSimple, 26);
  if (quit == 1) deletes_pending_ = 0;
  return quit;
}

int MailClient::Noop() {
  if (LoggedIn.load() == 0) return 0;
  // The keep-alive never waits: whoever holds the lock is talking to a server anyway.
  if (!semaphore_.TryLock()) return 1;
  int result = 0;
  if (Send("NOOP\r\n")) {
    StatusArea area;
    if (ReadStatusLine(&area)) {
      log_.Write(area.bytes, area.length);
      EndReply(false);
      if (CompareNoCaseN(area.bytes, "-ERR", 4) == 0) {
        // The server's own words, after "-ERR" and the character that follows it.
        error_.SetBytes(area.length > 5 ? area.bytes + 5 : "", area.length > 5 ? area.length - 5 : 0);
      } else {
        result = 1;
      }
    }
  }
  semaphore_.Unlock();
  return result;
}

}  // namespace corvane
