// Reading IMAP4 responses into the session's buffers, and walking the last one.
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "plugin/compose/progress.h"
#include "plugin/net/imap.h"
#include "plugin/net/imap_response_scan.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/host_ui.h"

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
  return Read({Response, ResponseCapacity, ResponseUsed}, tagged, progress_total,
              progress_start, progress_title);
}

int IMAP::ReadKeepAliveResponse() {
  return Read({KeepAliveResponse, KeepAliveCapacity, KeepAliveUsed}, true, 0, 0, nullptr);
}

const char* IMAP::GetResponse() const { return Response.empty() ? "" : Response.data(); }

int IMAP::GetLine(int index) {
  Line[0] = '\0';
  ResponseLine line;
  if (Response.empty() || !FindLine(Response.data(), ResponseUsed, index, &line)) return 0;
  CopyLineText(Response.data(), line, Line, sizeof Line);
  LineStart = static_cast<int>(line.start);
  LineLength = static_cast<int>(line.length);
  return 1;
}

int IMAP::GetToken(int index) { return TakeToken(Line, index, Token, sizeof Token) ? 1 : 0; }

void IMAP::Unquote() { UnquoteText(Token); }

}  // namespace corvane
