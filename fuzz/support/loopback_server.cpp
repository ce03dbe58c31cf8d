#include "fuzz/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace corvane_fuzz {

namespace {

// Long enough for a loaded machine, short enough that a client that never connects
// shows up as a slow input rather than a hang.
constexpr int kWaitMs = 10000;

bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kWaitMs) > 0;
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("loopback server");
    std::abort();
  }
  port_ = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
  Finish();
  ::close(listener_);
}

void LoopbackServer::Serve(const uint8_t* data, size_t size) {
  Finish();
  bytes_.assign(reinterpret_cast<const char*>(data), size);
  thread_ = std::thread([this] { Run(); });
}

void LoopbackServer::Finish() {
  if (thread_.joinable()) thread_.join();
}

void LoopbackServer::Run() {
  if (!WaitReadable(listener_)) return;
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  size_t sent = 0;
  while (sent < bytes_.size()) {
    const ssize_t n = ::send(client, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(client, SHUT_WR);
  char scratch[4096];
  while (WaitReadable(client) && ::recv(client, scratch, sizeof(scratch), 0) > 0) {
  }
  ::close(client);
}

}  // namespace corvane_fuzz
