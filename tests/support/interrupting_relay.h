// A loopback relay between a client and a real server that interrupts the server's
// side on request: after a given number of further bytes it either holds the rest
// back (the client waits, as on a stalled line, until the test cancels it) or cuts
// the connection (as a server that dies in the middle of a reply).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane_test {

class InterruptingRelay {
 public:
  explicit InterruptingRelay(int server_port);
  ~InterruptingRelay();
  InterruptingRelay(const InterruptingRelay&) = delete;
  InterruptingRelay& operator=(const InterruptingRelay&) = delete;

  int port() const { return port_; }

  // After `bytes` more bytes from the server have been passed on, hold the rest back.
  void HoldAfter(size_t bytes);
  // After `bytes` more bytes from the server have been passed on, close the connection.
  void CutAfter(size_t bytes);
  // Passes everything on again, for connections made from now on.
  void Pass();
  // Waits until the relay has held or cut; false when that did not happen in time.
  bool WaitInterrupted(int ms);
  // Bytes passed on from the server since the relay was made.
  size_t server_bytes() const { return server_bytes_.load(); }

 private:
  enum class Mode { kPass, kHold, kCut };
  void Accept();
  void Pump(int from, int to, bool from_server);
  // How many of `count` bytes from the server may go on now; sets the interruption.
  size_t Allowance(size_t count);

  int server_port_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> server_bytes_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Mode mode_ = Mode::kPass;
  size_t remaining_ = 0;
  bool interrupted_ = false;
  std::vector<int> sockets_;
  std::vector<std::thread> pumps_;
};

}  // namespace corvane_test
