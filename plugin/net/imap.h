// One IMAP4 conversation with one mail server: the greeting, then tagged commands,
// each response read once into typed values (imap_value.h) that the commands turn
// into typed results (folders, counts, fetched items); message fetches that cut the
// literals out of FETCH responses; an optional session log; an optional keep-alive
// thread; and the system-wide IMAP4 lock that lets one command of all IMAP4 sessions
// be in flight at a time.
//
// Command results are the numbers of imap_results.h; after any non-zero result
// `LastError` tells what happened. Names and passwords go out as quoted strings; one
// that holds CR, LF or NUL, or that makes the command too long, is refused before
// anything is sent (kImapBad, message 265).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/byte_buffer.h"
#include "platform/named_lock.h"
#include "plugin/net/cv_socket.h"
#include "plugin/net/imap_fetch_literal.h"
#include "plugin/net/imap_mailbox_names.h"
#include "plugin/net/imap_results.h"
#include "plugin/net/imap_value.h"
#include "plugin/net/keep_alive.h"
#include "plugin/net/line_channel.h"
#include "plugin/net/session_error.h"
#include "plugin/net/session_log.h"

namespace corvane {

class Progress;

inline constexpr int kImapTagSize = 16;           // "CVL" and up to ten digits
inline constexpr int kImapCommandLineSize = 1024;  // tag, space, text and CRLF
// Room for the text after the tag: whatever the tag, the whole line fits.
inline constexpr int kImapCommandTextSize = kImapCommandLineSize - kImapTagSize - 3;
inline constexpr int kImapErrorSize = static_cast<int>(kSessionErrorSize);
// Bytes asked of each receive: large enough that a message of many megabytes streams
// in without a system call per kilobyte.
inline constexpr int kImapReceivePiece = 65536;
// The most of a message's literal gathered from the socket before it is handed on to
// the file at once: few, large writes, and a progress update for each.
inline constexpr int kImapLiteralPiece = 1 << 18;

class IMAP {
 public:
  // A session not yet connected. The log is written when `log_wanted` and the path is
  // not empty; a keep-alive NOOP goes out every keep_alive_seconds + 1 seconds when
  // that is above 0.
  IMAP(bool log_wanted, const char* log_path, int keep_alive_seconds);
  // Ends the keep-alive thread, closes the log and the connection; sends no LOGOUT.
  ~IMAP();
  IMAP(const IMAP&) = delete;
  IMAP& operator=(const IMAP&) = delete;

  // Connects and reads the greeting: 0, or 1 with message 149 (361 when the TLS
  // handshake failed, 360 when STARTTLS was asked for and not given). With
  // Socket.Tls.Mode kSecurityStartTls the greeting is followed by STARTTLS.
  int Connect(const char* host, int port);
  // True while the connection can carry another command. A send or a response that
  // failed, timed out or was cancelled in the middle drops the connection for good:
  // what the server still sends could only be taken for the answer to the next command.
  bool ConnectionWorks() const;

  // Commands. A session that is not connected sends nothing and gives 0.
  // LOGIN, or AUTHENTICATE PLAIN when the capabilities announce LOGINDISABLED.
  int Login(const char* user, const char* password);
  int Capability();  // 102 (message 153) when no IMAP4 capability is offered
  // Reference and pattern go out as written (the pattern setting holds IMAP syntax),
  // but in modified UTF-7 like every mailbox name: the commands that name a mailbox
  // take it in console text and encode it. The folders answered are appended to *folders;
  // the answers are read one at a time and not kept in Responses().
  int List(const char* reference, const char* pattern, std::vector<ListedMailbox>* folders);
  // The last CAPABILITY answer announced LIST-STATUS: a LIST can bring the counts along.
  bool ListStatusOffered() const { return list_status_; }
  // LIST ... RETURN (STATUS items): the folders appended to *folders as List does, and
  // counts[i] for the folder folders[i] (-1 where the server sent none, as for a
  // \Noselect folder). Only for a server that offers LIST-STATUS.
  int ListWithCounts(const char* reference, const char* pattern, const char* items,
                     std::vector<ListedMailbox>* folders, std::vector<MailboxCounts>* counts);
  // How a mailbox named in console text is written on the wire: in modified UTF-7, or
  // as the server itself wrote it when a LIST of this session gave that very name
  // undecoded (not valid modified UTF-7), so that such a folder can still be entered.
  std::string WireMailboxName(const char* mailbox) const;
  int Select(const char* mailbox);  // sets Exists
  // The counts of one folder; those the answer lacks stay -1.
  int Status(const char* mailbox, const char* items, MailboxCounts* counts);
  // FETCH n items; the typed answers are in Responses().
  int Fetch(int number, const char* items, int progress_total, int progress_start,
            const char* progress_title);
  // The unique identifier of message n: 0, or 100 when the answer holds none.
  int FetchUid(int number, long* uid);
  // FETCH first:last items, the answers typed in Responses() (the listing's fetch).
  int FetchMessages(long first, long last, const char* items);
  // STATUS of every folder, the commands sent in windows without waiting for each
  // answer; counts[i] belongs to names[i] (-1 where unknown). `done` is told how many
  // answers are in. A refused STATUS leaves its counts unknown and the round goes on;
  // a broken connection ends it (its result).
  int StatusOfFolders(const std::vector<std::string>& names, const char* items,
                      std::vector<MailboxCounts>* counts, void (*done)(void*, size_t), void* context);
  int Noop();  // updates Exists from an EXISTS line
  [[nodiscard]] int Expunge();  // lowers Exists by each EXPUNGE line
  [[nodiscard]] int CloseMailbox();
  [[nodiscard]] int Logout();
  [[nodiscard]] int Store(int number);           // flags the message \Deleted
  [[nodiscard]] int UidStore(const char* uid);   // flags the message of that unique identifier \Deleted
  [[nodiscard]] int Create(const char* mailbox);
  [[nodiscard]] int DeleteFolder(const char* mailbox);
  [[nodiscard]] int Rename(const char* old_name, const char* new_name);
  [[nodiscard]] int Copy(int number, const char* mailbox);
  // The message of that unique identifier, whatever its number is now.
  [[nodiscard]] int UidCopy(const char* uid, const char* mailbox);

  // The keep-alive thread's NOOP: skipped when the lock is taken by anybody; its
  // response goes to KeepAliveResponse, so Response stays as the panel left it.
  int KeepAliveNoop();

  // Where a streamed fetch hands the message's bytes, piece by piece; false stops the
  // transfer (the file could not be written).
  using FetchSink = std::function<bool(const char* bytes, size_t count)>;
  // The whole message, header then text, handed to `sink` as it arrives: memory stays
  // one kImapLiteralPiece and one receive, whatever the message's size. False where
  // FetchMessage gives null; Partial, PartialSize and *delivered (the bytes handed
  // over) as FetchMessage.
  bool StreamMessage(int number, int expected_size, const char* progress_title,
                     const FetchSink& sink, int64_t* delivered);
  // `length` bytes of the text from `offset` on, streamed as StreamMessage does.
  bool StreamRange(int number, long offset, long length, const char* progress_title,
                   const FetchSink& sink, int64_t* delivered);

  // Message fetches. Each gives Data (DataLength bytes and a terminating zero) or null.
  // The whole message: header and text; Partial and PartialSize tell whether and how
  // much of the text came when the transfer was cut off.
  const char* FetchMessage(int number, int expected_size, const char* progress_title);
  // The header and the first `bytes` bytes of the text.
  const char* FetchPreview(int number, int bytes, const char* progress_title);
  // `length` bytes of the text from `offset` on, to resume a download.
  const char* FetchRange(int number, long offset, long length, const char* progress_title);
  // One part of a message, BODY.PEEK[section] (the message is not marked seen), as it
  // travels: still in its transfer encoding. `expected_size` only feeds the progress.
  const char* FetchSection(int number, const char* section, int expected_size, const char* progress_title);

  // Stores a whole message in `mailbox` (APPEND, the message as one literal of exactly
  // its size). `date_time` is the internal date ("15-Dec-2026 14:00:00 +0100"); empty
  // leaves it to the server.
  int Append(const char* mailbox, const char* date_time, const char* bytes, size_t length);

  // The responses of the last command, read into values: the untagged answers in the
  // order they came, then the tagged one. A response cut off keeps what came whole.
  const std::vector<ImapResponse>& Responses() const { return responses_; }
  // The bytes of the last response, or of the last keep-alive NOOP's, as they came
  // (the empty text when there is none): for the log and the tests.
  const char* GetResponse() const;
  const char* GetKeepAliveResponse() const;
  // The last command's answer broke a limit of the value reader (message 340).
  bool LastAnswerTooLarge() const { return too_large_; }
  // The last failure with every CR and LF made a space, a copy of its own: the
  // keep-alive thread may fail meanwhile without touching it.
  ErrorCopy LastError() const { return error_.Copy(); }

  // Read by the panel.
  int Connected;    // 1 once the greeting was read; never cleared
  int Exists;       // messages of the selected mailbox, as last learned
  int Partial;      // the last message fetch delivered less than the whole text
  char Tag[kImapTagSize];  // tag of the last command, "CVL" and TagCounter
  CVSocket Socket;
  int PartialSize;  // text bytes delivered by the last fetch of a text
  int TagCounter;   // tagged commands sent, the keep-alive NOOPs included
  int LogEnabled;
  platform::ByteBuffer Data;  // the last fetch's result, DataLength bytes and a zero
  int DataLength;
  SessionLog LogFile;
  platform::NamedLock Semaphore;

 private:
  // Reads one whole response into Response: untagged (the greeting) up to its first
  // CRLF, tagged up to the tagged line of Tag. Results 0, 100, 101, 1 (message 22),
  // 2 (message 16); a cut-off read keeps what arrived.
  int ReadResponse(bool tagged, int progress_total, int progress_start,
                   const char* progress_title);
  // The same for the keep-alive NOOP, into KeepAliveResponse.
  int ReadKeepAliveResponse();
  // Reads Response into responses_: 0, or kImapBad (message 340) when it exceeds a limit.
  int ReadValues();
  // The same, each response handed to `take` in turn instead of kept in responses_.
  int ReadEachValue(const std::function<void(ImapResponse&)>& take);

  platform::ByteBuffer Response;  // the last command's whole response, zero-terminated
  int ResponseCapacity = 0;       // grows in steps of 1024 bytes, never shrinks
  int ResponseUsed = 0;
  platform::ByteBuffer KeepAliveResponse;
  int KeepAliveCapacity = 0;
  int KeepAliveUsed = 0;
  std::vector<ImapResponse> responses_;
  // Names listed that are not valid modified UTF-7: shown, and sent back, as they came.
  std::unordered_set<std::string> undecoded_names_;
  bool too_large_ = false;
  // Bytes received after the end of the last response: the start of the next one.
  std::string carry_;
  // A response buffer with its counters: Response or KeepAliveResponse.
  struct Buffer {
    platform::ByteBuffer& bytes;
    int& capacity;
    int& used;
  };
  int Read(Buffer buffer, bool tagged, int progress_total, int progress_start,
           const char* progress_title);
  // Makes room for `piece` more bytes; false when the memory could not be had.
  bool Grow(Buffer buffer, int piece);
  // Puts the bytes kept after the last response at the start of the buffer (*taken
  // tells whether there were any); false (message 16) when the memory could not be had.
  bool TakeCarry(Buffer buffer, bool* taken);

  // Takes the next tag and sends "tag text\r\n": 0, or 1 (message 22).
  int SendCommand(const char* text);
  // The whole exchange of one command under the lock. On NO or BAD, the error text becomes
  // the command word and message 151 (no word: message 152). `typed` reads the response
  // into values (a message text is cut out of the bytes instead).
  int RunCommand(const char* text, const char* word, int progress_total = 0,
                 int progress_start = 0, const char* progress_title = nullptr,
                 bool typed = true);
  // Sends FETCH n items and reads its answer, the literal of message n's FETCH line
  // going to `sink` as it arrives (the rest of the answer stays in Response). *literal
  // tells what the line announced and how much of it arrived; *found whether there was
  // such a line; *received whether any byte came.
  int StreamFetch(int number, const char* items, int progress_total, int progress_start,
                  const char* progress_title, const FetchSink& sink, FetchLiteral* literal,
                  bool* found, bool* received);
  int ReadStreamed(int number, const FetchSink& sink, int progress_total, int progress_start,
                   const char* progress_title, FetchLiteral* literal, bool* found,
                   bool* received);
  // Hands the next *remaining bytes of a literal from the socket to `sink` in pieces of
  // up to kImapLiteralPiece, lowering *remaining and raising literal->arrived. 0, or
  // kImapConnectionFailed when the connection broke or the sink refused (the
  // connection is dropped).
  int StreamLiteral(const FetchSink& sink, int64_t* remaining, FetchLiteral* literal,
                    Progress* progress, int progress_start);
  // FETCH n items with the message text cut out of the bytes (fetches of a text).
  int FetchText(int number, const char* items, int progress_total, int progress_start,
                const char* progress_title);
  // Runs a LIST command: its folders appended to *folders, and with `counts` the
  // counts its STATUS answers bring, counts[i] for folders[i].
  int RunList(const char* command, std::vector<ListedMailbox>* folders, std::vector<MailboxCounts>* counts);
  // A command whose text could not be made: message 265, kImapBad.
  int Refuse();
  void NextTag();
  void SetError(const char* text, const char* appended = nullptr);
  // Exists from the first "* n EXISTS" answer of the last response; false when none.
  bool FindExists();

  void FreeData();
  // Appends bytes to Data (keeping the terminating zero); false (message 16) when the
  // result would not fit or the memory could not be had.
  bool AppendData(const char* bytes, int64_t count);

  // Security steps (imap_secure.cpp).
  void NoteCapabilities();  // from Response: LOGINDISABLED, SASL-IR, STARTTLS
  int StartTls();
  int AuthenticatePlain(const char* user, const char* password);
  void LogTls();

  void LogResponse(const char* bytes, int length);

  bool login_disabled_ = false;
  bool sasl_ir_ = false;
  bool start_tls_offered_ = false;
  bool list_status_ = false;

  SessionError error_;
  LineChannel channel_;
  KeepAlive keep_alive_;  // last: its thread stops before the rest goes
};

}  // namespace corvane
