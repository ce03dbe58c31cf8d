/*
 * Runs each scripted conversation on its own thread. Serve first joins any earlier thread, then
 * copies the script and starts Run. Run accepts a single client and sends the reply that begins at
 * `next`. `next` passing the script's size means every reply has been sent and the sending side
 * has been shut. Commands are counted as complete LF-ended lines. A DATA line switches to a mode
 * where lines are swallowed until the "." line.
 */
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
constexpr int kAcceptWaitMs = 10000;
// How long a client may think before it counts as waiting for more of a reply.
constexpr int kIdleMs = 5;
constexpr char kReplySeparator = '\x1e';

bool WaitReadable(int fd, int milliseconds) {
  pollfd p{fd, POLLIN, 0};
  // A time-out and a poll error both give false.
  return ::poll(&p, 1, milliseconds) > 0;
}

bool SendAll(int fd, const char* bytes, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL makes sending to a client that has closed fail with an error instead of raising
    // SIGPIPE.
    const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The zeroed port lets the kernel pick a free one, and getsockname reads that port back into the
  // address.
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
  // Joining first is needed: assigning a new thread to a still-joinable std::thread would call
  // std::terminate.
  Finish();
  script_.assign(reinterpret_cast<const char*>(data), size);
  thread_ = std::thread([this] { Run(); });
}

void LoopbackServer::Finish() {
  if (thread_.joinable()) thread_.join();
}

void LoopbackServer::Run() {
  if (!WaitReadable(listener_, kAcceptWaitMs)) return;
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  size_t next = 0;  // start of the next reply in the script
  bool open = true;
  auto send_next = [&] {
    // With the script "A\x1eB", the first call sends "A" and sets next to 2. The second finds no
    // separator, sends "B" and sets next to 4, which is past the size of 3, so the write side is
    // shut. A trailing separator yields one extra empty reply, and an empty script shuts at once.
    if (next > script_.size()) return;
    size_t end = script_.find(kReplySeparator, next);
    if (end == std::string::npos) end = script_.size();
    if (!SendAll(client, script_.data() + next, end - next)) open = false;
    next = end + 1;
    if (next > script_.size()) ::shutdown(client, SHUT_WR);
  };
  send_next();
  std::string line;
  bool in_data = false;
  char scratch[4096];
  while (open) {
    // Once every reply is sent, the server waits a long time for the client to close. Otherwise a
    // short silence from the client releases the next reply.
    if (!WaitReadable(client, next > script_.size() ? kAcceptWaitMs : kIdleMs)) {
      if (next > script_.size()) break;
      send_next();
      continue;
    }
    const ssize_t got = ::recv(client, scratch, sizeof(scratch), 0);
    // Zero means the client closed, and a negative value is an error; both end the conversation.
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      line += scratch[i];
      if (scratch[i] != '\n') continue;
      const bool data_command = line.size() >= 4 && (line.compare(0, 4, "DATA") == 0 || line.compare(0, 4, "data") == 0);
      const bool end_of_data = line == ".\r\n" || line == ".\n";
      // The DATA line itself is answered because in_data is still false at that point. Inside
      // DATA, only the "." line is answered. Bytes after the last LF stay in `line` until the next
      // recv.
      if (!in_data || end_of_data) send_next();
      if (data_command) in_data = true;
      if (end_of_data) in_data = false;
      line.clear();
    }
  }
  ::close(client);
}

}  // namespace corvane_fuzz
