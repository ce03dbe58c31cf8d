/*
 * Runs a POP3 session over Socket. Login connects and sends USER and PASS; each later command
 * holds the session lock, sends one line and reads the answer through ReadReply. The status line
 * goes into a StatusArea, and multi-line replies (LIST, RETR, TOP) continue into reply_ until the
 * "\r\n.\r\n" terminator. Stat sets Count and allocates Sizes and Numbers; List then fills them
 * and Retrieve reads them for progress totals, so Stat must come first. An optional keep-alive
 * thread calls Noop, which only tries the lock and writes ErrorText under error_mutex_ as SetError
 * does.
 */
#include "plugin/net/mail_client.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <optional>

#include "plugin/net/protocol_text.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/progress.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr size_t kInitialReplyCapacity = 2048;
constexpr int kCapacityStep = 1024;
constexpr int kPiece = 1024;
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

// ReplyCapacity reports the reserved size only when the first reservation succeeded. ErrorText
// starts as message 164 until an operation sets another, and the keep-alive thread starts only for
// a positive period.
MailClient::MailClient(int log_wanted, const char* log_path, int keep_alive_seconds)
    : Count(0),
      TotalSize(0),
      LoggedIn(0),
      ReplyCapacity(0),
      StopKeepAlive(0),
      KeepAliveSeconds(0),
      LogEnabled(log_wanted),
      ErrorText{},
      ProgressTitle{},
      ProgressTotal(0),
      reply_length_(0),
      log_(log_wanted != 0, log_path, LogLineEnds::kUnlessCrOrLf),
      semaphore_("POP3SessionSemaphore") {
  if (ReserveReply(kInitialReplyCapacity)) ReplyCapacity = static_cast<int>(kInitialReplyCapacity);
  log_.Write("Starting MailClient..\n");
  SetError(164);
  if (keep_alive_seconds > 0) {
    KeepAliveSeconds = keep_alive_seconds;
    keep_alive_thread_ = std::thread([this] { KeepAlive(); });
  }
}

MailClient::~MailClient() {
  // The flag is stored under keep_alive_mutex_ so the thread cannot test it and then sleep past
  // the notify; the join precedes releasing reply_ and log_, which Noop uses.
  if (keep_alive_thread_.joinable()) {
    {
      std::lock_guard<std::mutex> guard(keep_alive_mutex_);
      StopKeepAlive.store(1);
    }
    keep_alive_wake_.notify_all();
    keep_alive_thread_.join();
  }
  reply_.Release();
  reply_length_ = 0;
  ReplyCapacity = 0;
  log_.Write("Closing MailClient..\n");
  log_.Close();
  Sizes.reset();
  Numbers.reset();
  // The socket closes in order when it goes.
}

// counter counts one-second waits: with KeepAliveSeconds 30, Noop runs after the 31st and the
// count starts over.
void MailClient::KeepAlive() {
  int counter = 0;
  std::unique_lock<std::mutex> guard(keep_alive_mutex_);
  while (StopKeepAlive.load() == 0) {
    // A second's sleep that the destructor cuts short.
    keep_alive_wake_.wait_for(guard, std::chrono::seconds(1), [this] { return StopKeepAlive.load() != 0; });
    if (StopKeepAlive.load() != 0) break;
    if (++counter > KeepAliveSeconds) {
      // Unlocked during Noop so the destructor can store the flag meanwhile; its join then waits
      // for Noop to return.
      guard.unlock();
      Noop();
      guard.lock();
      counter = 0;
    }
  }
}

void MailClient::SetError(int message) {
  // Noop on the keep-alive thread also writes ErrorText, so every write and LastError's copy take
  // error_mutex_.
  std::lock_guard<std::mutex> guard(error_mutex_);
  CopyText(ErrorText, Msg(message));
}

const char* MailClient::LastError() {
  {
    std::lock_guard<std::mutex> guard(error_mutex_);
    CopyText(last_error_, ErrorText);
  }
  // Line breaks in server text copied by Noop become blanks, so the message reads as one line.
  for (char* p = last_error_; *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') *p = ' ';
  }
  return last_error_;
}

const char* MailClient::MessageText() const {
  // The text after the first LF, past the "+OK" status line; a reply without an LF is returned
  // whole.
  if (reply_.empty()) return "";
  const char* start = reply_.data();
  const void* lf = std::memchr(start, '\n', reply_length_);
  return lf != nullptr ? static_cast<const char*>(lf) + 1 : start;
}

size_t MailClient::MessageLength() const {
  if (reply_.empty()) return 0;
  return reply_length_ - static_cast<size_t>(MessageText() - reply_.data());
}

// Searches Numbers linearly over the last listing; 1 when there is no listing or the number is
// absent from it.
int MailClient::SizeOf(int number) const {
  if (Numbers == nullptr || Sizes == nullptr) return 1;
  for (int i = 0; i < Count; ++i) {
    if (Numbers[i] == number) return Sizes[i];
  }
  return 1;
}

bool MailClient::ReserveReply(size_t bytes) {
  // On failure the length and reported capacity drop to zero, so reply_ is not read as holding
  // data.
  if (reply_.Reserve(bytes)) return true;
  reply_length_ = 0;
  ReplyCapacity = 0;
  return false;
}

// log_text lets PASS be logged masked while text is sent; true only when one Send took every byte.
bool MailClient::SendCommand(const char* text, const char* log_text) {
  log_.Write(log_text);
  int length = static_cast<int>(std::strlen(text));
  return Socket.Send(text, length, SessionTimeoutMs()) == length;
}

int MailClient::ReadStatusLine(StatusArea* area) {
  // Zeroing keeps the area NUL-terminated, and room always leaves its last byte unused for that.
  std::memset(area->bytes, 0, sizeof(area->bytes));
  area->length = 0;
  for (;;) {
    size_t room = sizeof(area->bytes) - 1 - area->length;
    if (room == 0) {
      // A first line longer than the area: the rest of the conversation cannot be
      // read in step any more, so the connection ends with the failed command.
      Socket.Drop();
      SetError(22);
      return 0;
    }
    // The search starts one byte back so a CR ending one piece and an LF starting the next are
    // found: after 10 bytes ending in CR it begins at byte 9.
    size_t searched = area->length > 0 ? area->length - 1 : 0;
    int got = Socket.Receive(area->bytes + area->length, static_cast<int>(room < kPiece ? room : kPiece),
                             SessionTimeoutMs());
    if (got <= 0) {
      // A closed connection is a failed receive too: there is no more to wait for.
      SetError(22);
      return 0;
    }
    area->length += static_cast<size_t>(got);
    // Bytes after the CRLF stay in the area; ReadMultiLine takes them as the start of the body.
    if (FindBytes(area->bytes + searched, area->length - searched, "\r\n", 2) != nullptr) return 1;
  }
}

int MailClient::ReadMultiLine(const StatusArea& area, const char* progress_title, int progress_total) {
  if (reply_.empty()) {
    if (!ReserveReply(kInitialReplyCapacity)) {
      SetError(16);
      return 0;
    }
    if (ReplyCapacity < static_cast<int>(kInitialReplyCapacity)) ReplyCapacity = static_cast<int>(kInitialReplyCapacity);
  }
  // The status line and whatever arrived with it become the start of the reply.
  std::memcpy(reply_.data(), area.bytes, area.length);
  reply_length_ = area.length;
  reply_.data()[reply_length_] = '\0';
  std::optional<Progress> progress;
  if (progress_title != nullptr && progress_title[0] != '\0') {
    progress.emplace(progress_total, progress_title);
    progress->Update(static_cast<int64_t>(reply_length_));
  }
  size_t searched = 0;
  const char* terminator = nullptr;
  while ((terminator = FindBytes(reply_.data() + searched, reply_length_ - searched, kTerminator,
                                 kTerminatorLength)) == nullptr) {
    // Only the last four bytes held can begin a match that the next piece completes.
    searched = reply_length_ >= kTerminatorLength - 1 ? reply_length_ - (kTerminatorLength - 1) : 0;
    // One more piece plus a terminating NUL must fit after the bytes held.
    if (!ReserveReply(reply_length_ + kPiece + 1)) {
      SetError(16);
      return 0;
    }
    int got = Socket.Receive(reply_.data() + reply_length_, kPiece, SessionTimeoutMs());
    if (got <= 0) {
      reply_.data()[reply_length_] = '\0';
      SetError(22);
      return 0;
    }
    // The capacity as reported: grown by one step whenever a piece reaches it.
    if (reply_length_ + static_cast<size_t>(got) >= static_cast<size_t>(ReplyCapacity)) {
      // Saturates at INT_MAX instead of overflowing the int.
      ReplyCapacity = ReplyCapacity > INT_MAX - kCapacityStep ? INT_MAX : ReplyCapacity + kCapacityStep;
    }
    reply_length_ += static_cast<size_t>(got);
    reply_.data()[reply_length_] = '\0';
    if (progress) progress->Update(static_cast<int64_t>(reply_length_));
  }
  const size_t reply_end = static_cast<size_t>(terminator - reply_.data()) + kTerminatorLength;
  if (reply_length_ > reply_end) {
    // Bytes after the end of the reply answer nothing that was asked: the conversation
    // is out of step, and neither this reply nor anything read later can be trusted.
    reply_length_ = reply_end;
    reply_.data()[reply_length_] = '\0';
    Socket.Drop();
    SetError(302);
    return 0;
  }
  return 1;
}

int MailClient::ParseStat(const StatusArea& area) {
  Count = 0;
  Sizes.reset();
  Numbers.reset();
  const char* p = area.bytes;
  const char* end = area.bytes + area.length;
  // In "+OK count total" the count follows the first blank; a status line with no blank leaves
  // Count 0 and succeeds.
  p = SkipToBlank(p, end);
  if (p == end) return 1;
  ++p;
  const char* after_first = p;
  const char* count_text = SkipBlanks(p, end);
  long long count = ScanNumber(count_text, end, nullptr);
  // Checked on the long long before narrowing to int, so a figure above kMostMessages cannot wrap.
  if (IsSign(count_text, end) || count > kMostMessages) {
    // A negative count or one no listing can hold: refused before anything is allocated
    // for it, with the figure as the server wrote it.
    char figure[24];
    CopyTextN(figure, sizeof(figure), count_text, static_cast<size_t>(FigureEnd(count_text, end) - count_text));
    FormatMsg(ErrorText, sizeof(ErrorText), 300, "The server announces %s messages; a listing holds at most %d.",
              figure, kMostMessages);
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
  // The total follows the blank after the count, found by searching from after_first: "+OK 3
  // 5000\r\n" gives Count 3 and TotalSize 5000.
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
  // Totals that do not fit in 32 bits are clamped to UINT32_MAX.
  TotalSize = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
  return 1;
}

int MailClient::ParseList() {
  // Writes into the Sizes and Numbers that the preceding Stat allocated; Count bounds how many
  // entries fit.
  const char* data = reply_.data();
  const char* end = data + reply_length_;
  const char* crlf = FindBytes(data, reply_length_, "\r\n", 2);
  if (crlf == nullptr) {
    SetError(21);
    return 0;
  }
  const char* p = crlf + 2;
  int position = 1;
  // A line starting with "." is the terminator line and ends the listing.
  while (p < end && *p != '.') {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* line_end = lf != nullptr ? static_cast<const char*>(lf) : end;
    // "number size", each a plain decimal that fits: a sign, a missing figure or one
    // too large would give an item that is no message of this mailbox.
    const char* digits_end = nullptr;
    long long number = ScanNumber(p, line_end, &digits_end);
    const char* size_text = SkipBlanks(digits_end, line_end);
    // The number needs at least one digit and at least one blank before the size.
    const bool number_read = digits_end > p && size_text > digits_end;
    const char* size_end = nullptr;
    long long size = ScanNumber(size_text, line_end, &size_end);
    if (!number_read || size_end == size_text || number < 1 || number > INT_MAX || size > INT_MAX) {
      SetError(21);
      return 0;
    }
    // More entries than STAT counted, or no arrays at all, fail instead of writing past them.
    if (position > Count || Numbers == nullptr || Sizes == nullptr) {
      SetError(16);
      return 0;
    }
    // Example: "1 120\r\n2 340\r\n.\r\n" fills Numbers {1, 2} and Sizes {120, 340}, and Count
    // becomes 2.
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
  // "-ERR" is matched at the start of the status line in any case; any other line counts as
  // positive.
  const bool negative = CompareNoCaseN(area.bytes, "-ERR", 4) == 0;
  switch (kind) {
    case ReplyKind::kSimple:
      log_.Write(area.bytes, area.length);
      if (negative) {
        SetError(negative_message);
        return 0;
      }
      return 1;
    case ReplyKind::kStat:
      log_.Write(area.bytes, area.length);
      if (negative) {
        SetError(negative_message);
        return 0;
      }
      return ParseStat(area);
    case ReplyKind::kList:
    case ReplyKind::kRetrieve:
    case ReplyKind::kTop:
      // For multi-line replies the status line is logged alone only on failure; on success the
      // whole reply, status line included, is logged once, and only RETR shows progress.
      if (negative) {
        log_.Write(area.bytes, area.length);
        SetError(negative_message);
        return 0;
      }
      if (!ReadMultiLine(area, kind == ReplyKind::kRetrieve ? ProgressTitle : "", ProgressTotal)) return 0;
      log_.Write(reply_.data(), reply_length_);
      return kind == ReplyKind::kList ? ParseList() : 1;
  }
  return 0;
}

int MailClient::RunCommand(int window, const char* text, ReplyKind kind, int negative_message) {
  // The lock is held until return, so a keep-alive Noop skips its turn while the command runs; the
  // short message shown for a non-zero window lasts as long.
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  std::optional<ShortMessage> status;
  if (window != 0) status.emplace(window);
  if (!SendCommand(text, text)) return 0;
  return ReadReply(kind, negative_message);
}

int MailClient::Login(const char* host, const char* user, const char* password, int port) {
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  ShortMessage status(92);
  // Refused before connecting, so nothing reaches the server.
  if (HasLineBreak(user) || HasLineBreak(password)) {
    // A line break would end the command early and start another one.
    SetError(164);
    return 0;
  }
  if (Socket.Connect(host, port, SessionTimeoutMs()) != 0) {
    SetError(23);
    return 0;
  }
  StatusArea greeting;
  if (!ReadStatusLine(&greeting)) return 0;
  log_.Write(greeting.bytes, greeting.length);
  if (CompareNoCaseN(greeting.bytes, "-ERR", 4) == 0) {
    SetError(23);
    return 0;
  }
  char command[1024];
  // Each step must succeed before the next; a FormatCommand that fails also stops the login.
  if (!FormatCommand(command, sizeof(command), "USER %s\r\n", user) || !SendCommand(command, command)) return 0;
  if (!ReadReply(ReplyKind::kSimple, 24)) return 0;
  if (!FormatCommand(command, sizeof(command), "PASS %s\r\n", password) || !SendCommand(command, "PASS *\r\n")) {
    // The buffer held the password, so it is wiped on both paths.
    std::memset(command, 0, sizeof(command));
    return 0;
  }
  std::memset(command, 0, sizeof(command));
  if (!ReadReply(ReplyKind::kSimple, 25)) return 0;
  // Set only once PASS is accepted; until then the commands below refuse, and Quit succeeds
  // without sending.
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

int MailClient::Retrieve(int number, int flags) {
  if (LoggedIn.load() == 0) return 0;
  char command[64];
  FormatText(command, sizeof(command), "RETR %d\r\n", number);
  SessionLock held(semaphore_, Socket);
  if (!held.held()) {
    SetError(22);
    return 0;
  }
  if (!SendCommand(command, command)) return 0;
  // ReadReply reads ProgressTitle and ProgressTotal as members, so they are set before it; the
  // total comes from the last List through SizeOf.
  if ((flags & kRetrieveSilent) == 0) {
    FormatMsg(ProgressTitle, sizeof(ProgressTitle), 83, "message %d", number);
    ProgressTotal = SizeOf(number);
  } else {
    ProgressTitle[0] = '\0';
    ProgressTotal = 0;
  }
  return ReadReply(ReplyKind::kRetrieve, 31);
}

int MailClient::Delete(int number) {
  if (LoggedIn.load() == 0) return 0;
  char command[64];
  FormatText(command, sizeof(command), "DELE %d\r\n", number);
  return RunCommand(94, command, ReplyKind::kSimple, 27);
}

int MailClient::Reset() {
  if (LoggedIn.load() == 0) return 0;
  return RunCommand(96, "RSET\r\n", ReplyKind::kSimple, 28);
}

int MailClient::Quit() {
  if (LoggedIn.load() == 0) return 1;
  return RunCommand(95, "QUIT\r\n", ReplyKind::kSimple, 26);
}

int MailClient::Noop() {
  if (LoggedIn.load() == 0) return 0;
  // The keep-alive never waits: whoever holds the lock is talking to a server anyway.
  if (!semaphore_.TryLock()) return 1;
  int result = 0;
  if (SendCommand("NOOP\r\n", "NOOP\r\n")) {
    StatusArea area;
    if (ReadStatusLine(&area)) {
      log_.Write(area.bytes, area.length);
      if (CompareNoCaseN(area.bytes, "-ERR", 4) == 0) {
        // The server's own words, after "-ERR" and the character that follows it.
        std::lock_guard<std::mutex> guard(error_mutex_);
        // Example: "-ERR timeout\r\n" leaves "timeout\r\n", whose line ends LastError later shows
        // as blanks; written under error_mutex_ directly because the text is the server's, not a
        // message number.
        CopyTextN(ErrorText, sizeof(ErrorText), area.length > 5 ? area.bytes + 5 : "", area.length > 5 ? area.length - 5 : 0);
      } else {
        result = 1;
      }
    }
  }
  semaphore_.Unlock();
  return result;
}

}  // namespace corvane
