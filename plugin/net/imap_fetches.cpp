// The message fetches: the literal of a FETCH response handed on as it arrives (to a
// file, or into Data), never held whole on its way. What the server announces as a
// literal's size is taken only as far as the bytes really came.
#include <climits>
#include <cstring>

#include <memory>
#include <new>

#include "plugin/shell/progress.h"
#include "plugin/net/imap.h"
#include "plugin/net/imap_fetch_literal.h"
#include "plugin/net/imap_response_scan.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {
namespace {

// "The answer to FETCH announced a literal of impossible size."
constexpr int kImapLiteralMessage = 290;
// "The server sent fewer bytes than it announced for the message."
constexpr int kImapShortMessage = 291;

}  // namespace

void IMAP::FreeData() {
  Data.Release();
  DataLength = 0;
}

bool IMAP::AppendData(const char* bytes, int64_t count) {
  if (count < 0 || count > static_cast<int64_t>(INT_MAX) - 1 - DataLength) {
    SetError(Msg(16));
    return false;
  }
  if (!Data.Resize(static_cast<size_t>(DataLength + count) + 1)) {
    SetError(Msg(16));
    return false;
  }
  memcpy(Data.data() + DataLength, bytes, static_cast<size_t>(count));
  DataLength += static_cast<int>(count);
  Data[DataLength] = '\0';
  return true;
}

int IMAP::StreamFetch(int number, const char* items, int progress_total, int progress_start,
                      const char* progress_title, const FetchSink& sink, FetchLiteral* literal,
                      bool* found, bool* received) {
  *literal = FetchLiteral{};
  literal->announced = -1;
  *found = false;
  *received = false;
  if (!Connected) return kImapOk;
  char text[kImapCommandTextSize];
  if (FormatText(text, sizeof text, "FETCH %d %s", number, items) + 1 >= sizeof text) return Refuse();
  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  responses_.clear();
  too_large_ = false;
  int result = SendCommand(text);
  if (result == kImapOk) {
    result = ReadStreamed(number, sink, progress_total, progress_start, progress_title, literal,
                          found, received);
  }
  if (result == kImapNo || result == kImapBad) SetError("FETCH", Msg(151));
  return result;
}

int IMAP::ReadStreamed(int number, const FetchSink& sink, int progress_total, int progress_start,
                       const char* progress_title, FetchLiteral* literal, bool* found,
                       bool* received) {
  Buffer buffer{Response, ResponseCapacity, ResponseUsed};
  if (!Grow(buffer, kImapReceivePiece)) {
    SetError(Msg(16));
    return kImapNoMemory;
  }
  memset(buffer.bytes.data(), 0, static_cast<size_t>(buffer.used));
  buffer.used = 0;
  std::unique_ptr<Progress> progress;
  if (progress_title != nullptr && progress_title[0] != '\0') {
    progress.reset(new (std::nothrow) Progress(progress_total, progress_title));
    if (progress) progress->Update(progress_start);
  }

  enum class Phase { kHead, kLiteral, kTail } phase = Phase::kHead;
  int64_t remaining = 0;  // literal bytes still to come
  ResponseScan scan;
  StartScan(&scan);
  bool have = false;
  if (!TakeCarry(buffer, &have)) return kImapNoMemory;
  if (have) *received = true;
  // Moves the bytes from `from` on to the start of the buffer.
  auto keep_from = [&](int64_t from) {
    const int64_t rest = buffer.used - from;
    memmove(buffer.bytes.data(), buffer.bytes.data() + from, static_cast<size_t>(rest));
    memset(buffer.bytes.data() + rest, 0, static_cast<size_t>(from));
    buffer.used = static_cast<int>(rest);
  };
  // Hands up to `remaining` bytes from the start of the buffer over; the rest stays.
  auto deliver = [&]() {
    const int64_t give = buffer.used < remaining ? buffer.used : remaining;
    if (give > 0 && !sink(buffer.bytes.data(), static_cast<size_t>(give))) return false;
    literal->arrived += give;
    remaining -= give;
    keep_from(give);
    if (progress) progress->Update(static_cast<int64_t>(progress_start) + literal->arrived);
    if (remaining == 0) {
      // The rest of the FETCH line follows the literal: no tagged line starts there.
      phase = Phase::kTail;
      StartScan(&scan);
      scan.continued = true;
    }
    return true;
  };

  for (;;) {
    if (have) {
      if (phase == Phase::kHead && !literal->malformed) {
        FetchLiteral line{};
        if (FindFetchLiteral(buffer.bytes.data(), buffer.used, number, &line) && line.offset > 0 &&
            buffer.bytes[static_cast<size_t>(line.offset - 1)] == '\n') {
          *found = true;
          *literal = line;
          literal->arrived = 0;
          if (line.announced >= 0) {
            LogResponse(buffer.bytes.data(), static_cast<int>(line.offset));
            keep_from(line.offset);
            phase = Phase::kLiteral;
            remaining = line.announced;
          }
        }
      }
      if (phase == Phase::kLiteral && !deliver()) {
        Socket.Drop();  // the rest of the literal would be read as the next answer
        return kImapConnectionFailed;
      }
      if (phase == Phase::kLiteral) {
        // All that came is handed on; the rest of the literal comes straight from the socket.
        const int streamed = StreamLiteral(sink, &remaining, literal, progress.get(), progress_start);
        if (streamed != kImapOk) return streamed;
        phase = Phase::kTail;
        StartScan(&scan);
        scan.continued = true;
      }
      if (phase != Phase::kLiteral) {
        const int result = ScanTagged(&scan, buffer.bytes.data(), buffer.used, Tag);
        if (result != kResponseIncomplete) {
          if (scan.examined < buffer.used) {
            carry_.assign(buffer.bytes.data() + scan.examined,
                          static_cast<size_t>(buffer.used - scan.examined));
            memset(buffer.bytes.data() + scan.examined, 0, carry_.size());
            buffer.used = static_cast<int>(scan.examined);
          }
          LogResponse(buffer.bytes.data(), buffer.used);
          return result;
        }
      }
    }
    if (!Grow(buffer, kImapReceivePiece)) {
      SetError(Msg(16));
      return kImapNoMemory;
    }
    const int received_now = Socket.Receive(buffer.bytes.data() + buffer.used, kImapReceivePiece,
                                            SessionTimeoutMs());
    if (received_now <= 0) {
      Socket.Drop();
      SetError(Msg(22));
      if (phase == Phase::kHead && !*found) {
        // A FETCH line cut off before its end: what it names is known, nothing of it came.
        FetchLiteral line{};
        if (FindFetchLiteral(buffer.bytes.data(), buffer.used, number, &line)) {
          *found = true;
          literal->line_start = line.line_start;
          literal->announced = -1;
          literal->arrived = 0;
        }
      }
      return kImapConnectionFailed;
    }
    *received = true;
    buffer.used += received_now;
    if (phase == Phase::kHead && progress) progress->Update(progress_start);
    have = true;
  }
}

int IMAP::StreamLiteral(const FetchSink& sink, int64_t* remaining, FetchLiteral* literal,
                        Progress* progress, int progress_start) {
  std::unique_ptr<char[]> piece(new (std::nothrow) char[kImapLiteralPiece]);
  if (!piece) {
    Socket.Drop();
    SetError(Msg(16));
    return kImapNoMemory;
  }
  while (*remaining > 0) {
    const int room = *remaining < kImapLiteralPiece ? static_cast<int>(*remaining) : kImapLiteralPiece;
    // Never more than the literal holds: what follows it stays in the socket for the
    // reader of the response's end. The first receive waits; the others only gather
    // what is there already, so a slow server's bytes are handed on as they come.
    int filled = Socket.Receive(piece.get(), room, SessionTimeoutMs());
    bool cut = filled <= 0;
    if (cut) filled = 0;
    while (!cut && filled < room) {
      const int more = Socket.ReceiveWaiting(piece.get() + filled, room - filled);
      if (more == 0) break;
      if (more < 0) cut = true;
      else filled += more;
    }
    // What came before a cut still counts: a later resume starts after it.
    if (filled > 0 && !sink(piece.get(), static_cast<size_t>(filled))) {
      Socket.Drop();  // the rest of the literal would be read as the next answer
      return kImapConnectionFailed;
    }
    literal->arrived += filled;
    *remaining -= filled;
    if (progress != nullptr) progress->Update(static_cast<int64_t>(progress_start) + literal->arrived);
    if (cut) {
      Socket.Drop();
      SetError(Msg(22));
      return kImapConnectionFailed;
    }
  }
  return kImapOk;
}

bool IMAP::StreamMessage(int number, int expected_size, const char* progress_title,
                         const FetchSink& sink, int64_t* delivered) {
  *delivered = 0;
  if (!Connected) return false;
  auto counted = [&](const char* bytes, size_t count) {
    *delivered += static_cast<int64_t>(count);
    return sink(bytes, count);
  };
  FetchLiteral literal{};
  bool found = false;
  bool received = false;
  if (StreamFetch(number, "RFC822.HEADER", 0, 0, nullptr, counted, &literal, &found, &received) != kImapOk) {
    return false;
  }
  if (found && literal.malformed) {
    SetError(Msg(kImapLiteralMessage));
    return false;
  }

  // The text is asked for as what follows the header in the whole message: the server
  // sends those bytes at once, where asking for the text makes some (Dovecot) read all
  // of a large message to learn the text's size before its first byte. The length is
  // the largest a FETCH can name: all that follows, whatever the listing said. Without
  // a whole header to count from, the text is asked for as such.
  char items[64];
  if (found && literal.announced >= 0 && literal.arrived == literal.announced) {
    FormatText(items, sizeof items, "BODY[]<%lld.4294967295>", static_cast<long long>(literal.announced));
  } else {
    CopyText(items, "RFC822.TEXT");
  }
  int result = StreamFetch(number, items, expected_size, 0, progress_title, counted, &literal, &found,
                           &received);
  if (result != kImapOk && !received) return false;
  if (!found) {
    // No text came at all: what was fetched is not the whole message.
    Partial = 1;
    PartialSize = 0;
    return true;
  }
  if (literal.malformed) {
    // Nothing of what follows can be trusted to be the text.
    SetError(Msg(kImapLiteralMessage));
    return false;
  }
  int64_t taken = 0;
  if (literal.announced >= 0) {
    taken = literal.arrived;
    // All the text is there even when the tagged line is missing; a literal shorter
    // than announced in a complete response is still not the whole text.
    if (taken == literal.announced) {
      result = kImapOk;
    } else if (result == kImapOk) {
      result = kImapConnectionFailed;
    }
  }
  PartialSize = static_cast<int>(taken > INT_MAX ? INT_MAX : taken);
  Partial = result != kImapOk ? 1 : 0;
  if (!Partial && *delivered < expected_size) {
    // The server's literals were whole, yet the message is shorter than the size it
    // listed: the rest may still be had by a resume, and nothing may count it as done.
    Partial = 1;
    SetError(Msg(kImapShortMessage));
  }
  return true;
}

bool IMAP::StreamRange(int number, long offset, long length, const char* progress_title,
                       const FetchSink& sink, int64_t* delivered) {
  *delivered = 0;
  if (!Connected) return false;
  char items[64];
  FormatText(items, sizeof items, "BODY[TEXT]<%ld.%ld>", offset, length);
  const int total = length > INT_MAX ? INT_MAX : static_cast<int>(length);
  const int start = offset > INT_MAX ? INT_MAX : static_cast<int>(offset);
  FetchLiteral literal{};
  bool found = false;
  bool received = false;
  int result = StreamFetch(number, items, total, start, progress_title, sink, &literal, &found, &received);
  if (result != kImapOk && !received) return false;
  if (!found || literal.announced < 0) {
    if (literal.malformed) SetError(Msg(kImapLiteralMessage));
    return false;
  }
  // A range cut off after its whole literal stays partial: the server never confirmed it.
  if (result == kImapOk && literal.arrived < literal.announced) result = kImapConnectionFailed;
  *delivered = literal.arrived;
  PartialSize = static_cast<int>(literal.arrived > INT_MAX ? INT_MAX : literal.arrived);
  Partial = result != kImapOk ? 1 : 0;
  return true;
}

const char* IMAP::FetchMessage(int number, int expected_size, const char* progress_title) {
  FreeData();
  int64_t delivered = 0;
  if (!AppendData("", 0) ||
      !StreamMessage(number, expected_size, progress_title,
                     [this](const char* bytes, size_t count) { return AppendData(bytes, static_cast<int64_t>(count)); },
                     &delivered)) {
    FreeData();
    return nullptr;
  }
  return Data.data();
}

const char* IMAP::FetchPreview(int number, int bytes, const char* progress_title) {
  FreeData();
  if (!Connected || FetchText(number, "RFC822.HEADER", 0, 0, nullptr) != kImapOk) return nullptr;
  FetchLiteral literal{};
  if (FindFetchLiteral(Response.data(), ResponseUsed, number, &literal) &&
      literal.announced >= 0 && !AppendData(Response.data() + literal.offset, literal.arrived)) {
    return nullptr;
  }
  if (!AppendData("", 0)) return nullptr;

  char items[40];
  FormatText(items, sizeof items, "BODY[TEXT]<0.%d>", bytes);
  if (FetchText(number, items, bytes, 0, progress_title) != kImapOk) {
    FreeData();
    return nullptr;
  }
  if (FindFetchLiteral(Response.data(), ResponseUsed, number, &literal)) {
    if (literal.malformed) {
      FreeData();
      SetError(Msg(kImapLiteralMessage));
      return nullptr;
    }
    if (literal.announced >= 0 && !AppendData(Response.data() + literal.offset, literal.arrived)) {
      FreeData();
      return nullptr;
    }
  }
  return Data.data();
}

const char* IMAP::FetchRange(int number, long offset, long length, const char* progress_title) {
  FreeData();
  int64_t delivered = 0;
  if (!AppendData("", 0) ||
      !StreamRange(number, offset, length, progress_title,
                   [this](const char* bytes, size_t count) { return AppendData(bytes, static_cast<int64_t>(count)); },
                   &delivered)) {
    FreeData();
    return nullptr;
  }
  return Data.data();
}

}  // namespace corvane
