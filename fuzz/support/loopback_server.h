// A mail server of one connection on the loopback that holds a scripted conversation:
// the script is its replies separated by the byte 0x1E. It sends the first reply
// (the greeting) on accepting the client and the next one for each command line the
// client sends (the lines of a message after DATA, up to its "." line, take none).
// A client that sends nothing for a moment is taken to wait for more of a reply: it
// gets the next one. After the last reply the server ends its sending side, so every
// read ends at once: no script makes a run wait for a time-out.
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
  // Serves the next connection with this script, on a thread of its own.
  void Serve(const uint8_t* data, size_t size);
  // Waits until that connection has ended (the client must have closed it, or never
  // connected: then the wait gives up after a few seconds).
  void Finish();

 private:
  void Run();

  int listener_ = -1;
  int port_ = 0;
  std::string script_;
  std::thread thread_;
};

}  // namespace corvane_fuzz
