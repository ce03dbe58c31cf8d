// The line protocol under every mail session: commands go out logged (secrets masked)
// and whole; what the server sends is received into one input that replies are taken
// from in order, so that several commands may be in flight and a reply that arrives
// with the next one's first bytes loses nothing. POP3, SMTP and IMAP4 all talk through
// one of these over their CVSocket.
#pragma once

#include <cstddef>
#include <memory>

#include "plugin/net/cv_socket.h"
#include "plugin/net/session_error.h"
#include "plugin/net/session_log.h"

namespace corvane {

// Which protocol's log form and secrets a channel knows.
enum class LineProtocol { kPop3, kSmtp, kImap };

// What the log shows of a command line: POP3 "PASS x" as "PASS *", SMTP "AUTH PLAIN x"
// as "AUTH PLAIN *", IMAP4 "tag LOGIN x y" as "tag LOGIN * *"; other lines as they are.
// `shown` must hold at least 64 bytes.
const char* ShownCommand(LineProtocol protocol, const char* line, char* shown, size_t capacity);

class LineChannel {
 public:
  // Bytes the input holds at most: one receive of this size always fits.
  static constexpr size_t kInputCapacity = 1 << 17;
  static constexpr int kReceivePiece = 1 << 16;

  LineChannel(LineProtocol protocol, CVSocket& socket, SessionLog& log, SessionError& error);
  LineChannel(const LineChannel&) = delete;
  LineChannel& operator=(const LineChannel&) = delete;

  // Logs the line as ShownCommand shows it ("*" alone for a line that is all secret)
  // and sends it whole. False, with message 22 and the connection dropped, when not all
  // of it went out: part of a command may have reached the server.
  bool SendCommand(const char* line, bool secret = false);
  // Logs each line as SendCommand would and sends them in one write.
  bool SendCommands(const char* lines, size_t length);
  // Sends bytes as they are, unlogged; false (message 22, dropped) when not all went out.
  bool SendBytes(const char* bytes, size_t length);

  // Receives one piece into the input: the bytes received, 0 when the server closed
  // the connection, -1 after a failure, a time-out or a cancel.
  int Receive();
  const char* input() const { return input_ ? input_.get() + start_ : ""; }
  size_t input_size() const { return end_ - start_; }
  // Takes `count` bytes from the front of the input.
  void Consume(size_t count);
  // Forgets whatever the input holds.
  void Discard() { start_ = end_ = 0; }
  // The bytes of the first line of the input through its CRLF, 0 while no CRLF has come.
  size_t LineLength() const;

 private:
  void LogCommand(const char* line, size_t length, bool secret);

  LineProtocol protocol_;
  CVSocket& socket_;
  SessionLog& log_;
  SessionError& error_;
  std::unique_ptr<char[]> input_;  // made at the first receive
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace corvane
