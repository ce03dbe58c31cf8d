// Reading IMAP4 responses into the session's buffers, and walking the last one.
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "plugin/net/imap.h"
#include "plugin/net/imap_response_scan.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/progress.h"

namespace corvane {

bool IMAP::Grow(Buffer buffer) {
  // Room for a whole piece and the zero that always follows the data, in steps of 1024.
  if (buffer.used > INT_MAX - kImapReceivePiece - 1024) return false;
  const int needed = buffer.used + kImapReceivePiece + 1;
  if (buffer.capacity >= needed) return true;
  const int capacity = (needed + 1023) / 1024 * 1024;
  if (!buffer.bytes.Resize(static_cast<size_t>(capacity))) return false;  // zero-filled
  buffer.capacity = capacity;
  return true;
}

int IMAP::Read(Buffer buffer, bool tagged, int progress_total, int progress_start,
               const char* progress_title) {
  if (buffer.capacity == 0 || buffer.bytes.empty()) {
    buffer.capacity = 0;
    if (!buffer.bytes.Resize(1024)) {
      SetError(Msg(16));
      return kImapNoMemory;
    }
    buffer.capacity = 1024;
    buffer.used = 0;
  }
  // Everything after the data is zero already; clearing the data clears it all.
  memset(buffer.bytes.data(), 0, static_cast<size_t>(buffer.used));
  buffer.used = 0;

  std::unique_ptr<Progress> progress;
  if (progress_title != nullptr && progress_title[0] != '\0') {
    // Without memory for the window the transfer goes on without it.
    progress.reset(new (std::nothrow) Progress(progress_total, progress_title));
    if (progress) progress->Update(progress_start);
  }
  ResponseScan scan;
  StartScan(&scan);
  for (;;) {
    if (!Grow(buffer)) {
      SetError(Msg(16));
      return kImapNoMemory;
    }
    const int received = Socket.Receive(buffer.bytes.data() + buffer.used, kImapReceivePiece,
                                        SessionTimeoutMs());
    if (received <= 0) {
      // Whatever the server still sends of this response would be taken for the next
      // one: a connection cut in the middle of a response is never used again.
      Socket.Drop();
      SetError(Msg(22));
      return kImapConnectionFailed;
    }
    buffer.used += received;
    if (progress) progress->Update(static_cast<int64_t>(progress_start) + buffer.used);
    const int result = tagged ? ScanTagged(&scan, buffer.bytes.data(), buffer.used, Tag)
                              : ScanUntagged(&scan, buffer.bytes.data(), buffer.used);
    if (result != kResponseIncomplete) {
      LogResponse(buffer.bytes.data(), buffer.used);
      return result;
    }
  }
}

int IMAP::ReadResponse(bool tagged, int progress_total, int progress_start,
                       const char* progress_title) {
  line_memo_ = {};
  return Read({Response, ResponseCapacity, ResponseUsed}, tagged, progress_total,
              progress_start, progress_title);
}

int IMAP::ReadKeepAliveResponse() {
  return Read({KeepAliveResponse, KeepAliveCapacity, KeepAliveUsed}, true, 0, 0, nullptr);
}

const char* IMAP::GetResponse() const { return Response.empty() ? "" : Response.data(); }

int IMAP::GetLine(int index) {
  Line[0] = '\0';
  if (Response.empty() || index < 0) return 0;
  // Callers walk a response line after line: going on from the line found last keeps
  // a walk over a response of many thousand lines linear.
  ResponseLine line;
  int at = 0;
  bool found = false;
  if (line_memo_.valid && line_memo_.index <= index) {
    at = line_memo_.index;
    line = line_memo_.line;
    found = true;
  } else {
    found = LineAt(Response.data(), ResponseUsed, 0, &line);
  }
  while (found && at < index) {
    found = LineAt(Response.data(), ResponseUsed, line.start + line.length, &line);
    ++at;
  }
  if (!found) return 0;
  line_memo_ = {true, index, line};
  CopyLineText(Response.data(), line, Line, sizeof Line);
  LineStart = static_cast<int>(line.start);
  LineLength = static_cast<int>(line.length);
  return 1;
}

int IMAP::GetToken(int index) { return TakeToken(Line, index, Token, sizeof Token) ? 1 : 0; }

void IMAP::Unquote() { UnquoteText(Token); }

}  // namespace corvane
