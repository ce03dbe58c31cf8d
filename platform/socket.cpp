/*
 * Wraps POSIX IPv4 TCP calls so that callers work with non-blocking sockets, bounded readiness
 * waits and a would-block result kept apart from real errors. Connecting takes several calls:
 * StartConnect, then WaitReady for writing while it is in progress, then PendingError to learn
 * whether it worked. No state is kept between calls; each function acts only on the descriptor it
 * is given.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

int CreateTcpSocket() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return kInvalidSocket;
  int flags = fcntl(s, F_GETFL, 0);
  // If O_NONBLOCK cannot be set, the new socket is closed so that no descriptor leaks.
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) {
    close(s);
    return kInvalidSocket;
  }
  return s;
}

uint32_t ResolveIPv4(const char* host) {
  if (host == nullptr || host[0] == '\0') return kAddressNone;
  in_addr dotted{};
  if (inet_pton(AF_INET, host, &dotted) == 1 && dotted.s_addr != kAddressNone) return dotted.s_addr;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return kAddressNone;
  uint32_t address = kAddressNone;
  // The first AF_INET entry holding a full sockaddr_in wins. The list is freed whether or not one
  // was found.
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
      address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
      break;
    }
  }
  freeaddrinfo(found);
  return address;
}

ConnectStart StartConnect(int socket, uint32_t address, int port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  peer.sin_addr.s_addr = address;
  if (connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0) return ConnectStart::kConnected;
  // An interrupted connect goes on in the background, like one in progress.
  if (errno == EINPROGRESS || errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) return ConnectStart::kInProgress;
  return ConnectStart::kFailed;
}

int PendingError(int socket) {
  int error = 0;
  socklen_t length = sizeof(error);
  // When getsockopt itself fails, its errno is returned (EBADF if errno is 0), so a failed query
  // never reads as a successful connect.
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno != 0 ? errno : EBADF;
  return error;
}

Readiness WaitReady(int socket, bool for_writing, int microseconds) {
  // poll rather than select: a descriptor above FD_SETSIZE must not overflow a set.
  pollfd entry{};
  entry.fd = socket;
  entry.events = for_writing ? POLLOUT : POLLIN;
  // The wait is rounded up: 1500 µs becomes 2 ms and 1 µs becomes 1 ms, so a positive wait never
  // turns into an instant poll.
  int milliseconds = microseconds <= 0 ? 0 : (microseconds + 999) / 1000;
  int result = poll(&entry, 1, milliseconds);
  // POLLERR and POLLHUP count as ready. Only POLLNVAL, a descriptor that is not open, counts as an
  // error.
  if (result > 0) return (entry.revents & POLLNVAL) ? Readiness::kError : Readiness::kReady;
  if (result == 0 || errno == EINTR) return Readiness::kNotYet;
  return Readiness::kError;
}

long SendSome(int socket, const void* bytes, size_t count) {
  ssize_t sent;
  do {
    sent = send(socket, bytes, count, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent >= 0) return static_cast<long>(sent);
  return (errno == EWOULDBLOCK || errno == EAGAIN) ? kWouldBlock : kIoError;
}

long ReceiveSome(int socket, void* buffer, size_t capacity) {
  ssize_t got;
  do {
    got = recv(socket, buffer, capacity, 0);
  } while (got < 0 && errno == EINTR);
  if (got >= 0) return static_cast<long>(got);
  return (errno == EWOULDBLOCK || errno == EAGAIN) ? kWouldBlock : kIoError;
}

bool ShutdownSending(int socket) { return shutdown(socket, SHUT_WR) == 0; }

void ShutdownBoth(int socket) { shutdown(socket, SHUT_RDWR); }

bool CloseSocket(int socket) { return close(socket) == 0; }

bool LocalHostName(char* name, size_t capacity) {
  if (capacity == 0) return false;
  char buffer[256] = {};
  // The buffer is zero-filled and gethostname gets one byte less than its size, so the text always
  // ends in a NUL.
  if (gethostname(buffer, sizeof(buffer) - 1) != 0 || buffer[0] == '\0') {
    name[0] = '\0';
    return false;
  }
  // At most capacity − 1 bytes are copied. For example, "mailhost" with capacity 4 is stored as
  // "mai" and a NUL.
  size_t length = strnlen(buffer, capacity - 1);
  std::memcpy(name, buffer, length);
  name[length] = '\0';
  return true;
}

}  // namespace platform
