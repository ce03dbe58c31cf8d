// A mail server of one connection on the loopback: it accepts the client, sends the
// bytes it was given as they stand, ends its sending side and reads whatever the
// client says until the client closes. The client under test reads a whole scripted
// conversation, and every read ends at once at the end of the bytes: no input makes a
// run wait for a time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace corvane_fuzz {

class LoopbackServer {
 public:
  LoopbackServer();  // listens on 127.0.0.1, a free port
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // Serves the next connection with these bytes, on a thread of its own.
  void Serve(const uint8_t* data, size_t size);
  // Waits until that connection has ended (the client must have closed it, or never
  // connected: then the wait gives up after a few seconds).
  void Finish();

 private:
  void Run();

  int listener_ = -1;
  int port_ = 0;
  std::string bytes_;
  std::thread thread_;
};

}  // namespace corvane_fuzz
