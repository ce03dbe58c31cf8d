// One POP3 conversation: connect and log in with USER and PASS, then STAT, LIST, TOP,
// RETR, DELE, RSET, NOOP and QUIT. Keeps the numbers and sizes of the last listing,
// the last reply raw in a growing buffer, and the text of the last failure.
//
// Around the commands: the session log (the POP3 log beside the plugin, the password
// never written), a keep-alive thread that sends NOOP while the user is idle, and the
// system-wide POP3 lock, which lets one POP3 command at a time be in flight across all
// sessions of all processes. Every command runs on the host's thread except the
// keep-alive NOOP, which only tries the lock and skips its turn when it is taken.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/named_lock.h"
#include "plugin/net/cv_socket.h"
#include "plugin/net/reply_buffer.h"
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
  int Retrieve(int number, int flags);
  int Delete(int number);
  int Reset();
  int Noop();
  int Quit();

  // The reply after its status line (the whole reply when it has no LF).
  const char* MessageText() const;
  // Bytes of MessageText(), which holds whatever bytes the server sent.
  size_t MessageLength() const;
  // The last failure with CR and LF turned into spaces: a copy taken under the error
  // lock, valid until the next call, so the keep-alive thread may fail meanwhile.
  const char* LastError();
  // The size of a message from the last LIST; 1 for a number it did not report.
  int SizeOf(int number) const;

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
  std::atomic<int> StopKeepAlive;
  int KeepAliveSeconds;
  int LogEnabled;
  char ErrorText[1024];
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
  bool SendCommand(const char* text, const char* log_text);
  int ReadStatusLine(StatusArea* area);
  int ReadReply(ReplyKind kind, int negative_message);
  int ReadMultiLine(const StatusArea& area, const char* progress_title, int progress_total);
  bool ReserveReply(size_t bytes);
  int ParseStat(const StatusArea& area);
  int ParseList();
  void SetError(int message);
  // Message 361 for a failed handshake, `message` for any other failed connect.
  void SetConnectError(int message);
  // STLS and the handshake after it; 0 (the connection dropped) when either fails.
  int StartTls();
  void KeepAlive();

  // Reply holds reply_length_ bytes and a zero after them; its storage grows
  // geometrically, while ReplyCapacity keeps the figure of 1024-byte steps.
  ReplyBuffer reply_;
  size_t reply_length_;
  SessionLog log_;
  platform::NamedLock semaphore_;
  std::mutex error_mutex_;  // ErrorText: the keep-alive thread writes it when NOOP fails
  char last_error_[sizeof(ErrorText)] = {};
  std::mutex keep_alive_mutex_;
  std::condition_variable keep_alive_wake_;
  std::thread keep_alive_thread_;
};

}  // namespace corvane
