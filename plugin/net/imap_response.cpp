// Reading IMAP4 responses into the session's buffers, and into typed values.
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "plugin/net/imap.h"
#include "plugin/net/imap_response_scan.h"
#include "plugin/net/imap_value.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/progress.h"

namespace corvane {
namespace {

// "The server's answer is larger than the client accepts."
constexpr int kImapTooLargeMessage = 340;

}  // namespace

bool IMAP::Grow(Buffer buffer, int piece) {
  // Room for a whole piece and the zero that always follows the data, in steps of 1024.
  if (buffer.used > INT_MAX - piece - 1024) return false;
  const int needed = buffer.used + piece + 1;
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
  // Bytes that came after the previous response (pipelined answers) come first.
  bool have_carry = false;
  if (!TakeCarry(buffer, &have_carry)) return kImapNoMemory;
  for (;;) {
    if (!have_carry) {
      if (!Grow(buffer, kImapReceivePiece)) {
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
    }
    have_carry = false;
    const int result = tagged ? ScanTagged(&scan, buffer.bytes.data(), buffer.used, Tag)
                              : ScanUntagged(&scan, buffer.bytes.data(), buffer.used);
    if (result != kResponseIncomplete) {
      if (tagged && scan.examined < buffer.used) {
        // The answers to the commands sent after this one: kept for their own reads.
        carry_.assign(buffer.bytes.data() + scan.examined, static_cast<size_t>(buffer.used - scan.examined));
        memset(buffer.bytes.data() + scan.examined, 0, carry_.size());
        buffer.used = static_cast<int>(scan.examined);
      }
      LogResponse(buffer.bytes.data(), buffer.used);
      return result;
    }
    // A line that never ends would take all memory: it ends the connection instead.
    if (scan.literal_left == 0 && scan.examined - scan.line_start > ImapLimits{}.line_length) {
      LogResponse(buffer.bytes.data(), buffer.used);
      Socket.Drop();
      too_large_ = true;
      SetError(Msg(kImapTooLargeMessage));
      return kImapBad;
    }
  }
}

int IMAP::ReadResponse(bool tagged, int progress_total, int progress_start,
                       const char* progress_title) {
  responses_.clear();
  too_large_ = false;
  return Read({Response, ResponseCapacity, ResponseUsed}, tagged, progress_total,
              progress_start, progress_title);
}

const char* IMAP::GetResponse() const { return Response.empty() ? "" : Response.data(); }

const char* IMAP::GetKeepAliveResponse() const {
  return KeepAliveResponse.empty() ? "" : KeepAliveResponse.data();
}

int IMAP::ReadValues() {
  const int result = ReadEachValue([this](ImapResponse& response) { responses_.push_back(std::move(response)); });
  // What follows the answer that broke a limit cannot be trusted to be read right.
  if (result != kImapOk) responses_.clear();
  return result;
}

int IMAP::ReadEachValue(const std::function<void(ImapResponse&)>& take) {
  if (ParseEachResponse(Response.data(), ResponseUsed, ImapLimits{}, take) != ImapParse::kTooLarge) return kImapOk;
  too_large_ = true;
  SetError(Msg(kImapTooLargeMessage));
  return kImapBad;
}

int IMAP::ReadKeepAliveResponse() {
  return Read({KeepAliveResponse, KeepAliveCapacity, KeepAliveUsed}, true, 0, 0, nullptr);
}

bool IMAP::TakeCarry(Buffer buffer, bool* taken) {
  *taken = false;
  if (carry_.empty()) return true;
  if (!Grow(buffer, static_cast<int>(carry_.size()))) {
    SetError(Msg(16));
    return false;
  }
  memcpy(buffer.bytes.data(), carry_.data(), carry_.size());
  buffer.used = static_cast<int>(carry_.size());
  carry_.clear();
  *taken = true;
  return true;
}

}  // namespace corvane
