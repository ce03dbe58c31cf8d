#include "plugin/net/cv_socket.h"

#include "platform/clock.h"
#include "platform/socket.h"
#include "plugin/net/tls_channel.h"
#include "plugin/shell/text.h"

#include <cstring>
#include <strings.h>

namespace corvane {

namespace {

constexpr int kPollMicroseconds = 10000;
constexpr int kDrainTimeoutMs = 1000;  // each read of the drain
constexpr int kCloseLimitMs = 3000;    // the whole drain, however the peer trickles

}  // namespace

CVSocket::CVSocket() : Handle(platform::kInvalidSocket), StartupFailed(0), Cancelled(0), TlsFailure{} {
  // POSIX sockets need no start-up; only the socket itself can fail.
  Handle = platform::CreateTcpSocket();
}

CVSocket::~CVSocket() {
  if (!Close() && Handle != platform::kInvalidSocket) Drop();
}

bool CVSocket::Usable() {
  if (StartupFailed != 0) return false;
  if (Handle == platform::kInvalidSocket) return false;
  if (Cancelled.load() != 0) {
    Drop();
    return false;
  }
  return true;
}

bool CVSocket::WaitFor(bool writing, int timeout_ms) {
  const uint32_t start = platform::TickCount();
  const uint32_t limit = timeout_ms > 0 ? static_cast<uint32_t>(timeout_ms) : 0;
  for (;;) {
    platform::Readiness ready = platform::WaitReady(Handle, writing, kPollMicroseconds);
    if (ready == platform::Readiness::kReady) return true;
    if (ready == platform::Readiness::kError) return false;
    if (Cancelled.load() != 0) {
      Drop();
      return false;
    }
    // Unsigned difference: right across the wrap of the 32-bit tick count.
    if (platform::TickCount() - start > limit) {
      Drop();
      return false;
    }
  }
}

uint32_t CVSocket::ResolveHost(const char* host) { return platform::ResolveIPv4(host); }

int CVSocket::Connect(const char* host, int port, int timeout_ms) {
  if (!Usable()) return -1;
  uint32_t address = ResolveHost(host);
  if (address == platform::kAddressNone) return -1;
  if (port <= 0 || port > 65535) return -1;
  switch (platform::StartConnect(Handle, address, port)) {
    case platform::ConnectStart::kConnected:
      return 0;
    case platform::ConnectStart::kFailed:
      return -1;
    case platform::ConnectStart::kInProgress:
      break;
  }
  if (!WaitFor(true, timeout_ms)) return -1;
  // Writable also means "failed": a refused connection is told by its pending error.
  if (platform::PendingError(Handle) != 0) return -1;
  return Tls.Mode == kSecurityTls ? StartTls(timeout_ms) : 0;
}

void CVSocket::SetTlsFailure(const char* reason) {
  CopyText(TlsFailure, reason);
  Drop();
}

int CVSocket::StartTls(int timeout_ms) {
  TlsFailure[0] = '\0';
  if (!Usable()) return -1;
  if (channel_) return 0;
  // The client speaks first in a handshake: whatever is waiting now was sent in clear
  // after the server's go-ahead, and is dropped unread.
  char scratch[4096];
  while (platform::ReceiveSome(Handle, scratch, sizeof(scratch)) > 0) {
  }
  std::unique_ptr<TlsChannel> channel = TlsChannel::Open(Handle, Tls, TlsFailure, sizeof(TlsFailure));
  if (!channel) {
    Drop();
    return -1;
  }
  const uint32_t start = platform::TickCount();
  const uint32_t limit = timeout_ms > 0 ? static_cast<uint32_t>(timeout_ms) : 0;
  for (;;) {
    TlsChannel::Step step = channel->Handshake();
    if (step == TlsChannel::Step::kDone) break;
    if (step == TlsChannel::Step::kFailed || step == TlsChannel::Step::kClosed) {
      SetTlsFailure(channel->LastError());
      return -1;
    }
    // One deadline for the whole handshake: a peer that sends a byte now and then
    // must not keep it going for ever.
    const uint32_t spent = platform::TickCount() - start;
    if (spent > limit || !WaitFor(step == TlsChannel::Step::kWantWrite, static_cast<int>(limit - spent))) {
      if (Cancelled.load() != 0) {
        CopyText(TlsFailure, "");
      } else {
        SetTlsFailure("the TLS handshake timed out");
      }
      Drop();
      return -1;
    }
  }
  if (!channel->Verified()) {
    CertificateFacts facts;
    if (!channel->Describe(&facts)) {
      SetTlsFailure("the server sent no certificate");
      return -1;
    }
    const bool known = Tls.AcceptedFingerprint[0] != '\0' && strcasecmp(facts.Fingerprint, Tls.AcceptedFingerprint) == 0;
    if (!known) {
      CertificateAnswer answer = Tls.Ask != nullptr ? Tls.Ask(Tls.AskContext, facts) : CertificateAnswer::kReject;
      if (answer == CertificateAnswer::kReject) {
        char reason[sizeof(TlsFailure)];
        FormatText(reason, sizeof(reason), "certificate not accepted: %s", facts.Problem);
        SetTlsFailure(reason);
        return -1;
      }
    }
  }
  FormatText(tls_description_, sizeof(tls_description_), "%s %s", channel->Version(), channel->Cipher());
  channel_ = std::move(channel);
  encrypted_ = true;
  reply_awaited_ = false;
  return 0;
}

int CVSocket::SendTls(const char* bytes, int count, int timeout_ms) {
  int sent = 0;
  while (sent < count) {
    int taken = 0;
    switch (channel_->Write(bytes + sent, count - sent, &taken)) {
      case TlsChannel::Step::kDone:
        sent += taken;
        break;
      case TlsChannel::Step::kWantRead:
        if (!WaitFor(false, timeout_ms)) return -1;
        break;
      case TlsChannel::Step::kWantWrite:
        if (!WaitFor(true, timeout_ms)) return -1;
        break;
      default:
        Drop();
        return -1;
    }
  }
  return sent;
}

int CVSocket::ReceiveTls(char* buffer, int capacity, int timeout_ms) {
  for (;;) {
    int got = 0;
    switch (channel_->Read(buffer, capacity, &got)) {
      case TlsChannel::Step::kDone:
        if (Cancelled.load() != 0) {
          Drop();
          return -1;
        }
        return got;
      case TlsChannel::Step::kClosed:
        return 0;
      case TlsChannel::Step::kWantRead:
        if (!WaitFor(false, timeout_ms)) return -1;
        break;
      case TlsChannel::Step::kWantWrite:
        if (!WaitFor(true, timeout_ms)) return -1;
        break;
      case TlsChannel::Step::kFailed:
        Drop();
        return -1;
    }
  }
}

int CVSocket::Send(const char* bytes, int count, int timeout_ms) {
  if (!Usable()) return -1;
  if (count < 0) return -1;
  if (channel_) {
    reply_awaited_ = true;
    return SendTls(bytes, count, timeout_ms);
  }
  // A socket with room takes the bytes at once; the wait is only for a full one, so a
  // command costs one system call rather than two.
  int sent = 0;
  while (sent < count) {
    long taken = platform::SendSome(Handle, bytes + sent, static_cast<size_t>(count - sent));
    if (taken == platform::kWouldBlock) {
      if (!WaitFor(true, timeout_ms)) return -1;
      continue;
    }
    if (taken < 0) return -1;
    sent += static_cast<int>(taken);
  }
  reply_awaited_ = true;
  return sent;
}

int CVSocket::Receive(char* buffer, int capacity, int timeout_ms) {
  if (!Usable()) return -1;
  if (capacity <= 0) return -1;
  if (channel_) return ReceiveTls(buffer, capacity, timeout_ms);
  // Bytes already waiting are taken without a wait first: the same result as a wait
  // that succeeds at once, at half the system calls on a long download. Right after a
  // command the reply cannot be there yet, so the wait comes first.
  long got = platform::kWouldBlock;
  if (!reply_awaited_) got = platform::ReceiveSome(Handle, buffer, static_cast<size_t>(capacity));
  reply_awaited_ = false;
  while (got == platform::kWouldBlock) {
    if (!WaitFor(false, timeout_ms)) return -1;
    got = platform::ReceiveSome(Handle, buffer, static_cast<size_t>(capacity));
  }
  if (Cancelled.load() != 0) {
    Drop();
    return -1;
  }
  return got < 0 ? -1 : static_cast<int>(got);
}

int CVSocket::ReceiveWaiting(char* buffer, int capacity) {
  if (!Usable()) return -1;
  if (capacity <= 0) return -1;
  int got = 0;
  if (channel_) {
    switch (channel_->Read(buffer, capacity, &got)) {
      case TlsChannel::Step::kDone:
        break;
      case TlsChannel::Step::kFailed:
        Drop();
        return -1;
      default:
        return 0;  // a record not yet whole, a renegotiation, or the end: Receive handles them
    }
  } else {
    const long taken = platform::ReceiveSome(Handle, buffer, static_cast<size_t>(capacity));
    if (taken == platform::kWouldBlock || taken == 0) return 0;
    if (taken < 0) return -1;
    got = static_cast<int>(taken);
  }
  if (Cancelled.load() != 0) {
    Drop();
    return -1;
  }
  return got;
}

bool CVSocket::Close() {
  if (StartupFailed != 0 || Handle == platform::kInvalidSocket) return false;
  if (channel_) channel_->SayGoodbye();
  if (!platform::ShutdownSending(Handle)) return false;
  char scratch[1024];
  const uint32_t start = platform::TickCount();
  int got;
  do {
    const uint32_t spent = platform::TickCount() - start;
    if (spent >= static_cast<uint32_t>(kCloseLimitMs)) {
      // A peer that keeps sending a little never lets the drain end on its own.
      Drop();
      return false;
    }
    const int left = kCloseLimitMs - static_cast<int>(spent);
    got = Receive(scratch, sizeof(scratch), left < kDrainTimeoutMs ? left : kDrainTimeoutMs);
  } while (got > 0);
  // A drain that timed out or was cancelled has dropped the socket already.
  if (Handle == platform::kInvalidSocket) return false;
  bool closed = platform::CloseSocket(Handle);
  Handle = platform::kInvalidSocket;
  channel_.reset();
  return closed;
}

int CVSocket::Cancel() {
  Cancelled.store(1);
  return 0;
}

int CVSocket::Drop() {
  if (Handle != platform::kInvalidSocket) {
    platform::ShutdownBoth(Handle);
    platform::CloseSocket(Handle);
  }
  Handle = platform::kInvalidSocket;
  channel_.reset();
  return 0;
}

}  // namespace corvane
