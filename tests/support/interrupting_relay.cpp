/*
 * Relays each accepted loopback connection to the server port with two pump threads, one for each
 * direction, and meters only the bytes coming from the server. The mode, byte budget and
 * interruption flag sit under one mutex and are shared by every connection, so a change applies to
 * the next chunk that any pump reads. When a pump's chunk is trimmed it sets the interruption,
 * wakes WaitInterrupted, and then either shuts both sockets (cut) or parks until the destructor
 * sets stop_ (hold). The destructor stops the acceptor first, so that sockets_ and pumps_ stop
 * growing, and only then joins the pumps.
 */
#include "tests/support/interrupting_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "tests/support/real_servers.h"

namespace corvane_test {

InterruptingRelay::InterruptingRelay(int server_port) : server_port_(server_port) {
  listener_ = ListenLoopback(&port_);
  if (listener_ < 0) throw std::runtime_error("InterruptingRelay: cannot listen");
  // The acceptor starts last, once listener_ and port_ are valid, because Accept reads listener_
  // straight away.
  acceptor_ = std::thread([this] { Accept(); });
}

InterruptingRelay::~InterruptingRelay() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // stop_ is set under the mutex so that a held pump, between checking its wait predicate and
    // sleeping, cannot miss the notify that follows.
    stop_.store(true);
  }
  changed_.notify_all();
  // The acceptor is joined before the pumps are touched, because Accept pushes to sockets_ and
  // pumps_.
  acceptor_.join();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Shutting the sockets ends any recv a pump is blocked in. Descriptors are closed only after
    // every pump is joined, so a number cannot be reused while a pump still holds it.
    for (int s : sockets_) shutdown(s, SHUT_RDWR);
  }
  for (std::thread& pump : pumps_) pump.join();
  for (int s : sockets_) close(s);
  close(listener_);
}

void InterruptingRelay::HoldAfter(size_t bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  mode_ = Mode::kHold;
  // The budget counts from this call; server bytes already passed on do not use it up.
  remaining_ = bytes;
  interrupted_ = false;
}

void InterruptingRelay::CutAfter(size_t bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  mode_ = Mode::kCut;
  remaining_ = bytes;
  interrupted_ = false;
}

void InterruptingRelay::Pass() {
  std::lock_guard<std::mutex> guard(mutex_);
  mode_ = Mode::kPass;
  // remaining_ is left as it is; in pass mode Allowance ignores it. Pumps already parked by a hold
  // stay parked until the relay goes.
  interrupted_ = false;
}

bool InterruptingRelay::WaitInterrupted(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return interrupted_; });
}

size_t InterruptingRelay::Allowance(size_t count) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (mode_ == Mode::kPass) return count;
  // Once any connection is interrupted, server bytes on every other connection get nothing either.
  if (interrupted_) return 0;
  // Example: with 100 bytes left, a 16384-byte chunk passes 100 and interrupts. With 100 left and
  // a chunk of exactly 100, all 100 pass, and the interruption comes on the next chunk with 0
  // bytes sent.
  size_t allowed = count < remaining_ ? count : remaining_;
  remaining_ -= allowed;
  return allowed;
}

void InterruptingRelay::Accept() {
  while (!stop_.load()) {
    pollfd entry{listener_, POLLIN, 0};
    // The 20 ms timeout lets the loop see stop_ without a connection arriving.
    if (poll(&entry, 1, 20) <= 0) continue;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Each client gets its own server connection, made with no read timeout. When the server
    // refuses it, the client is simply closed.
    const int server = ConnectLoopback(server_port_);
    if (server < 0) {
      close(client);
      continue;
    }
    // The lock is held while the pumps are created. A new pump that reaches Allowance just waits
    // until this iteration ends.
    std::lock_guard<std::mutex> guard(mutex_);
    sockets_.push_back(client);
    sockets_.push_back(server);
    pumps_.emplace_back([this, client, server] { Pump(client, server, false); });
    pumps_.emplace_back([this, client, server] { Pump(server, client, true); });
  }
}

void InterruptingRelay::Pump(int from, int to, bool from_server) {
  char buffer[16384];
  for (;;) {
    ssize_t got = recv(from, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Traffic from the client to the server is never metered.
    size_t allowed = from_server ? Allowance(static_cast<size_t>(got)) : static_cast<size_t>(got);
    for (size_t sent = 0; sent < allowed;) {
      ssize_t n = send(to, buffer + sent, allowed - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      // When the destination stops accepting, this pump ends without shutting either socket.
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    // Only bytes actually forwarded are counted, not the trimmed rest of a chunk.
    if (from_server) server_bytes_ += allowed;
    if (allowed == static_cast<size_t>(got)) continue;
    std::unique_lock<std::mutex> lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
    // Cut shuts both sockets, so the client sees the connection end and the opposite pump's recv
    // returns too.
    if (mode_ == Mode::kCut) {
      shutdown(from, SHUT_RDWR);
      shutdown(to, SHUT_RDWR);
      return;
    }
    // Held: nothing more goes to the client until the relay goes.
    changed_.wait(lock, [this] { return stop_.load(); });
    return;
  }
  // The source ended: the end is passed on as a half-close, and the other direction keeps running.
  shutdown(to, SHUT_WR);
}

}  // namespace corvane_test
