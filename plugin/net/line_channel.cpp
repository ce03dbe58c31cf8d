/*
 * Masks secrets in logged command lines, sends commands whole over a CVSocket, and keeps received
 * bytes in one buffer. Callers read that buffer's window [start_, end_) through input() and
 * shorten it with Consume. Receive moves the window to the buffer's front when a full piece would
 * not fit after it, so bytes not yet consumed survive from one reply to the next.
 */
#include "plugin/net/line_channel.h"

#include <cstring>

#include "platform/clock.h"
#include "plugin/net/protocol_text.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr int kReceiveFailed = 22;

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

const char* ShownCommand(LineProtocol protocol, const char* line, char* shown, size_t capacity) {
  switch (protocol) {
    case LineProtocol::kPop3:
      if (StartsWith(line, "PASS ")) {
        CopyText(shown, capacity, "PASS *\r\n");
        return shown;
      }
      return line;
    case LineProtocol::kSmtp:
      if (StartsWith(line, "AUTH PLAIN ")) {
        CopyText(shown, capacity, "AUTH PLAIN *\r\n");
        return shown;
      }
      return line;
    case LineProtocol::kImap: {
      const char* blank = std::strchr(line, ' ');
      // Any command whose name starts with LOGIN after the first blank is shown masked; the tag is
      // first copied into a 24-byte buffer.
      if (blank != nullptr && StartsWith(blank + 1, "LOGIN")) {
        char tag[24];
        CopyTextN(tag, sizeof(tag), line, static_cast<size_t>(blank - line));
        FormatText(shown, capacity, "%s LOGIN * *\r\n", tag);
        return shown;
      }
      if (blank != nullptr && StartsWith(blank + 1, "AUTHENTICATE PLAIN ")) {
        char tag[24];
        CopyTextN(tag, sizeof(tag), line, static_cast<size_t>(blank - line));
        FormatText(shown, capacity, "%s AUTHENTICATE PLAIN *\r\n", tag);
        return shown;
      }
      return line;
    }
  }
  return line;
}

LineChannel::LineChannel(LineProtocol protocol, CVSocket& socket, SessionLog& log, SessionError& error)
    : protocol_(protocol), socket_(socket), log_(log), error_(error) {}

void LineChannel::LogCommand(const char* line, size_t length, bool secret) {
  if (!log_.IsOpen()) return;
  char copy[1100];
  char shown_area[64];
  const char* shown = "*";
  // The copy gives the line its own terminator: SendCommands passes lines inside a larger buffer,
  // and ShownCommand scans with strchr and strncmp.
  if (!secret) {
    CopyTextN(copy, sizeof(copy), line, length);
    shown = ShownCommand(protocol_, copy, shown_area, sizeof(shown_area));
  }
  if (protocol_ != LineProtocol::kImap) {
    log_.Write(shown);
    return;
  }
  const platform::LocalTime now = platform::GetLocalTime();
  char head[40];
  const size_t head_length =
      FormatText(head, sizeof head, " > Sending (%02d:%02d:%02d): ", now.hour, now.minute, now.second);
  const size_t shown_length = std::strlen(shown);
  // A line that already ends in LF is written as it is; "*" and other lines without one get CRLF
  // added.
  const bool add_crlf = shown_length == 0 || shown[shown_length - 1] != '\n';
  const platform::Piece pieces[] = {{head, head_length}, {shown, shown_length}, {"\r\n", add_crlf ? 2u : 0u}};
  log_.WriteUntimed(pieces, 3);
}

bool LineChannel::SendBytes(const char* bytes, size_t length) {
  while (length > 0) {
    // Pieces of at most 1 GiB keep each length within the int that Send takes; a short send of any
    // piece ends the loop.
    const int piece = length > (1u << 30) ? (1 << 30) : static_cast<int>(length);
    if (socket_.Send(bytes, piece, SessionTimeoutMs()) != piece) {
      socket_.Drop();
      error_.Set(kReceiveFailed);
      return false;
    }
    bytes += piece;
    length -= static_cast<size_t>(piece);
  }
  return true;
}

bool LineChannel::SendCommand(const char* line, bool secret) {
  const size_t length = std::strlen(line);
  LogCommand(line, length, secret);
  return SendBytes(line, length);
}

bool LineChannel::SendCommands(const char* lines, size_t length) {
  for (size_t at = 0; at < length;) {
    const void* lf = std::memchr(lines + at, '\n', length - at);
    // A last line without LF is logged through to the buffer's end; every line is logged before
    // any byte is sent.
    const size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - lines) + 1 : length;
    LogCommand(lines + at, end - at, false);
    at = end;
  }
  return SendBytes(lines, length);
}

int LineChannel::Receive() {
  if (!input_) input_.reset(new char[kInputCapacity]);
  // Example: with start_ 70000 and end_ 80000, 80000 + 65536 exceeds 131072, so the 10000
  // unconsumed bytes move to the front and end_ becomes 10000.
  if (start_ > 0 && (end_ + kReceivePiece > kInputCapacity || start_ == end_)) {
    std::memmove(input_.get(), input_.get() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  const size_t room = kInputCapacity - end_;
  // When the whole capacity is still unconsumed nothing more can be received, and this is reported
  // as a failure.
  if (room == 0) return -1;
  const int got = socket_.Receive(input_.get() + end_, room < kReceivePiece ? static_cast<int>(room) : kReceivePiece,
                                  SessionTimeoutMs());
  if (got > 0) end_ += static_cast<size_t>(got);
  return got;
}

void LineChannel::Consume(size_t count) {
  // count is clamped to what the input holds; an emptied input resets both ends to 0.
  start_ += count < input_size() ? count : input_size();
  if (start_ == end_) start_ = end_ = 0;
}

size_t LineChannel::LineLength() const {
  // Only CRLF ends a line here; a bare LF is not counted.
  const char* crlf = FindBytes(input(), input_size(), "\r\n", 2);
  return crlf != nullptr ? static_cast<size_t>(crlf - input()) + 2 : 0;
}

}  // namespace corvane
