// One POP3 conversation: connect and log in with USER and PASS, then STAT, LIST, TOP,
// RETR, DELE, RSET, NOOP and QUIT. Keeps the numbers and sizes of the last listing,
// the last reply raw in a growing buffer, and the text of the last failure.
//
// Around the commands: the session log (the POP3 log beside the plugin, the password
// never written), a keep-alive thread that sends NOOP every few minutes, and the
// system-wide POP3 lock, which lets one POP3 exchange at a time be under way across all
// sessions of all processes. Every command runs on the host's thread except the
// keep-alive NOOP, which only tries the lock and skips its turn when it is taken.
//
// The headers of a listing go out pipelined (TopEach): the TOP commands travel in
// windows and their replies are taken in order. A message can be received straight
// into a file (RetrieveInto), unstuffed piece by piece, so its size never matters.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/named_lock.h"
#include "plugin/net/cv_socket.h"
#include "plugin/net/keep_alive.h"
#include "plugin/net/line_channel.h"
#include "plugin/net/reply_buffer.h"
#include "plugin/net/session_error.h"
#include "plugin/net/session_log.h"

namespace corvane {

// Retrieve flags: bit 0 asks for no progress window (the host's silent mode).
inline constexpr int kRetrieveSilent = 1;

// The most messages a STAT may announce. Every message listed costs a TOP and a panel
// item; a count above this is no mailbox anybody lists, and its tables alone would
// take gigabytes.
inline constexpr int kMostMessages = 1000000;

class MailClient {
 public:
  // Not connected yet. `keep_alive_seconds` N above 0 starts the keep-alive thread,
  // which sends NOOP every N + 1 seconds once logged in.
  MailClient(int log_wanted, const char* log_path, int keep_alive_seconds);
  ~MailClient();  // sends no QUIT: call Quit first
  MailClient(const MailClient&) = delete;
  MailClient& operator=(const MailClient&) = delete;

  // All give 1 for success and 0 for failure, with the reason in LastError(). Commands
  // other than Login and Quit give 0 at once when not logged in; Quit then gives 1.
  // Stat refuses a negative count or one above kMostMessages; List refuses a line
  // without a plain number and size, and keeps Count at the entries it read. A
  // multi-line reply followed by more bytes in the same read fails and ends the
  // connection, as the conversation is out of step.
  int Login(const char* host, const char* user, const char* password, int port);
  int Stat();
  int List();
  int Top(int number, int lines);
  [[nodiscard]] int Retrieve(int number, int flags);
  [[nodiscard]] int Delete(int number);
  [[nodiscard]] int Reset();
  int Noop();
  [[nodiscard]] int Quit();

  // TOP n `lines` for each of the `count` numbers, sent in windows: all of a window at
  // once, as many bytes of commands in flight as the server can hold unread (a few KB,
  // more where CAPA announces PIPELINING). Each reply is taken in order and handed to
  // `header` with its position: the text after the status line (as MessageText()), or
  // null for a negative reply, which costs that message its header and nothing else.
  // 0 when the connection failed on the way (the rest get no header), else 1.
  using HeaderSink = std::function<void(int position, const char* text, size_t length)>;
  int TopEach(const int* numbers, int count, int lines, const HeaderSink& header);

  // RETR of a message, its text handed to `write` in pieces as it arrives: the bytes
  // WriteMessageText would write for the whole reply (lines end in CR LF, ".." at a line
  // start loses a ".", the final "." line is dropped), so memory does not grow with the
  // message. Once `write` gives false it is not called again, but the reply is still
  // read to its end so the session stays in step. *message_size counts the text's
  // bytes, written or not. 1 when the whole reply arrived (whatever `write` said), else 0.
  using TextSink = std::function<bool(const char* bytes, size_t length)>;
  [[nodiscard]] int RetrieveInto(int number, int flags, const TextSink& write, size_t* message_size);

  // The reply after its status line (the whole reply when it has no LF).
  const char* MessageText() const;
  // Bytes of MessageText(), which holds whatever bytes the server sent.
  size_t MessageLength() const;
  // The last failure with CR and LF turned into spaces, a copy of its own: the
  // keep-alive thread may fail meanwhile without touching it.
  ErrorCopy LastError() const { return error_.Copy(); }
  // The size of a message from the last LIST; 1 for a number it did not report.
  int SizeOf(int number) const;
  // Messages whose DELE the server accepted since the login or the last RSET: the ones
  // a QUIT that fails leaves on the server.
  int DeletesPending() const { return deletes_pending_; }
  // False once the connection of a logged-in session was cut, timed out or cancelled:
  // such a session is never used again.
  bool ConnectionWorks() const { return LoggedIn.load() != 0 && Socket.Handle >= 0 && Socket.Cancelled.load() == 0; }

  struct FreeDeleter {
    void operator()(int* p) const { std::free(p); }
  };
  using Table = std::unique_ptr<int[], FreeDeleter>;

  int Count;                    // messages reported by the last STAT
  uint32_t TotalSize;           // octets reported by the last STAT
  std::atomic<int> LoggedIn;    // 1 once PASS was accepted; never cleared
  Table Sizes;                  // by list position; Count entries after a STAT above 0
  Table Numbers;
  int ReplyCapacity;            // 2048, then in steps of 1024 as replies grow; 0 after a failed allocation
  CVSocket Socket;
  int LogEnabled;
  char ProgressTitle[100];      // of the next RETR's progress window; empty for none
  int ProgressTotal;

 private:
  // The first receives of every reply: at most 2,047 bytes that must hold a CRLF.
  struct StatusArea {
    char bytes[2048];
    size_t length;
  };
  enum class ReplyKind { kSimple, kStat, kList, kRetrieve, kTop };

  int RunCommand(int window, const char* text, ReplyKind kind, int negative_message);
  // Sends a command whose reply is then awaited.
  bool Send(const char* command);
  // After a reply was read: whatever else the input holds belongs to a command still
  // awaited, or to none (a multi-line reply then fails with message 302).
  bool EndReply(bool multi_line);
  void SetProgressFor(int number, int flags);
  int ReadStatusLine(StatusArea* area);
  int ReadReply(ReplyKind kind, int negative_message);
  int ReadMultiLine(const StatusArea& area, const char* progress_title, int progress_total);
  // Learns once per session whether CAPA lists PIPELINING.
  bool LearnPipelining();
  bool ReserveReply(size_t bytes);
  int ParseStat(const StatusArea& area);
  int ParseList();
  void SetError(int message) { error_.Set(message); }
  // Message 361 for a failed handshake, `message` for any other failed connect.
  void SetConnectError(int message);
  // STLS and the handshake after it; 0 (the connection dropped) when either fails.
  int StartTls();

  // Reply holds reply_length_ bytes and a zero after them; its storage grows
  // geometrically, while ReplyCapacity keeps the figure of 1024-byte steps.
  ReplyBuffer reply_;
  size_t reply_length_;
  SessionLog log_;
  SessionError error_;
  LineChannel channel_;
  platform::NamedLock semaphore_;
  int replies_awaited_ = 0;    // commands sent whose replies have not been read
  int deletes_pending_ = 0;
  bool last_reply_negative_ = false;  // the last reply read was "-ERR"
  int pipelining_ = -1;        // what CAPA said: 1 PIPELINING, 0 not, -1 not asked yet
  KeepAlive keep_alive_;       // last: its thread stops before the rest goes
};

}  // namespace corvane
