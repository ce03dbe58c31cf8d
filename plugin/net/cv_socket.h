// The one TCP client connection under every mail session. Every operation blocks, polls
// in 10 ms waits, ends on its own after its time-out and at once after Cancel, and
// reports success or failure as numbers; it knows nothing of mail.
//
// One object carries at most one connection in its life: a time-out, a cancel, Drop
// or Close leave it closed, and every later operation fails at once. All bytes of a
// session pass through here.
#pragma once

#include <atomic>
#include <cstdint>

namespace corvane {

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
  // The orderly end: shuts the sending side, drains what the peer still sends (each
  // read waits at most a second, the whole drain at most three) and closes. True when
  // it all went in order; a drain cut short drops the connection.
  bool Close();
  // Safe from any thread: every wait notices it within one poll, and every later
  // operation fails. Always 0.
  int Cancel();
  // Shuts both directions and closes at once. Always 0.
  int Drop();

  // IPv4 address in network byte order, or 0xFFFFFFFF when the host is unknown.
  static uint32_t ResolveHost(const char* host);

  int Handle;          // the socket, -1 when there is none or it has been closed
  int StartupFailed;   // the socket layer could not be started; every operation fails
  std::atomic<int> Cancelled;  // set by Cancel, never cleared

 private:
  // The three checks every operation starts with; false when it must fail.
  bool Usable();
  // Waits in 10 ms polls until the socket is ready; false after a select error, or
  // after a time-out or cancel (which drop the socket).
  bool WaitFor(bool writing, int timeout_ms);

  bool reply_awaited_ = false;  // a command went out and nothing has been read since
};

}  // namespace corvane
