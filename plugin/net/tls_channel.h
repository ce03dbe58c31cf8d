// One TLS session over a connected non-blocking socket (OpenSSL 3). It never waits:
// every step says whether it is done or needs the socket readable or writable, and
// the caller (CVSocket) does the waiting, so time-outs and the break work as for clear
// text. Certificates are checked against the system's CA store and an optional extra
// CA file, with the host name and SNI; TLS 1.2 at least.
#pragma once

#include <memory>

#include "plugin/net/tls_setup.h"

namespace corvane {

class TlsChannel {
 public:
  enum class Step { kDone, kWantRead, kWantWrite, kClosed, kFailed };

  // A channel ready to shake hands on `socket`, or null with the reason in `error`.
  static std::unique_ptr<TlsChannel> Open(int socket, const TlsSetup& setup, char* error, size_t error_size);
  ~TlsChannel();
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  Step Handshake();
  // kDone with *count bytes (at least one) moved, kClosed when the peer ended the
  // session, kWantRead/kWantWrite to wait and try again, kFailed.
  Step Read(char* buffer, int capacity, int* count);
  Step Write(const char* bytes, int count, int* taken);
  // Bytes already decrypted and waiting: a read takes them without a wait.
  bool HasPending() const;
  // Sends close_notify without waiting for the peer's.
  void SayGoodbye();

  // After the handshake: true when the chain and the host name verified.
  bool Verified() const;
  // The peer's certificate as shown to the user; false when it sent none.
  bool Describe(CertificateFacts* facts) const;
  const char* Version() const;
  const char* Cipher() const;
  // The last failure in OpenSSL's words (or empty).
  const char* LastError() const { return error_; }

 private:
  TlsChannel() = default;
  Step Judge(int result);

  struct Parts;
  std::unique_ptr<Parts> parts_;
  char error_[200] = {};
};

}  // namespace corvane
