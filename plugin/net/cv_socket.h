// The one TCP client connection under every mail session. Every operation blocks, polls
// in 10 ms waits, ends on its own after its time-out and at once after Cancel, and
// reports success or failure as numbers; it knows nothing of mail.
//
// One object carries at most one connection in its life: a time-out, a cancel, Drop
// or Close leave it closed, and every later operation fails at once. All bytes of a
// session pass through here, and through TLS once it is up: Tls.Mode kSecurityTls
// shakes hands right after the connect, StartTls does it when the session says so.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "plugin/net/tls_setup.h"

namespace corvane {

class TlsChannel;

class CVSocket {
 public:
  CVSocket();
  ~CVSocket();  // Close
  CVSocket(const CVSocket&) = delete;
  CVSocket& operator=(const CVSocket&) = delete;

  // 0 when connected, -1 otherwise. A name that does not resolve fails at once; a
  // refused connection fails as soon as the system reports it.
  int Connect(const char* host, int port, int timeout_ms);
  // The count when every byte was handed to the network, -1 otherwise. Each wait for
  // the network to take a piece has the whole time-out.
  int Send(const char* bytes, int count, int timeout_ms);
  // Bytes stored (1 to capacity), 0 when the peer has closed the connection, -1 on
  // failure, time-out or cancel. Stores no terminating zero.
  int Receive(char* buffer, int capacity, int timeout_ms);
  // The bytes already waiting, without any wait: 1 to capacity; 0 when none are
  // waiting now (or the peer has closed: the next Receive tells); -1 on failure or
  // cancel. Lets a long transfer gather a large piece before handing it on.
  int ReceiveWaiting(char* buffer, int capacity);
  // The orderly end: shuts the sending side, drains what the peer still sends (each
  // read waits at most a second, the whole drain at most three) and closes. True when
  // it all went in order; a drain cut short drops the connection.
  bool Close();
  // Safe from any thread: every wait notices it within one poll, and every later
  // operation fails. Always 0.
  int Cancel();
  // Shuts both directions and closes at once. Always 0.
  int Drop();

  // Shakes hands over the open connection; the whole handshake has the time-out and
  // stops within one poll of a cancel. Bytes that arrived before it are thrown away:
  // nothing the server sent in clear may count as part of the encrypted session. A
  // certificate that does not verify is accepted only by its stored fingerprint or the
  // user's answer to Tls.Ask. 0 when the session is encrypted; -1 with the reason in
  // TlsFailure, the connection dropped.
  int StartTls(int timeout_ms);
  // True once a handshake succeeded, for the rest of the object's life.
  bool Encrypted() const { return encrypted_; }
  // "TLSv1.3 TLS_AES_256_GCM_SHA384" after a handshake; empty before.
  const char* TlsDescription() const { return tls_description_; }

  // IPv4 address in network byte order, or 0xFFFFFFFF when the host is unknown.
  static uint32_t ResolveHost(const char* host);

  // The socket, -1 when there is none or it has been closed. Atomic: the keep-alive
  // thread may drop it while the panel asks whether the connection works.
  std::atomic<int> Handle;
  int StartupFailed;   // the socket layer could not be started; every operation fails
  std::atomic<int> Cancelled;  // set by Cancel, never cleared
  TlsSetup Tls;                // set before Connect
  char TlsFailure[256];        // why the last handshake failed; empty when none did

 private:
  // The three checks every operation starts with; false when it must fail.
  bool Usable();
  // Waits in 10 ms polls until the socket is ready; false after a select error, or
  // after a time-out or cancel (which drop the socket).
  bool WaitFor(bool writing, int timeout_ms);

  int SendTls(const char* bytes, int count, int timeout_ms);
  int ReceiveTls(char* buffer, int capacity, int timeout_ms);
  void SetTlsFailure(const char* reason);

  bool reply_awaited_ = false;
  std::unique_ptr<TlsChannel> channel_;
  bool encrypted_ = false;
  char tls_description_[128] = {};  // a command went out and nothing has been read since
};

}  // namespace corvane
