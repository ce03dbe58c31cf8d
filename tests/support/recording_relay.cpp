/*
 * Accepts loopback clients on its own thread, connects each one to the server port, and starts two
 * pump threads per connection that copy bytes one way each. Every piece is appended to one shared
 * event list under `mutex_`, which also guards the socket and pump lists that the acceptor fills.
 * The destructor stops the acceptor first, then shuts the sockets down so that blocked pumps wake,
 * joins them, and only then closes the descriptors.
 */
#include "tests/support/recording_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/real_servers.h"

namespace corvane_test {

RecordingRelay::RecordingRelay(int server_port) : server_port_(server_port) {
  listener_ = ListenLoopback(&port_);
  // Without a listener there is no port to give, so construction fails instead.
  if (listener_ < 0) throw std::runtime_error("RecordingRelay: cannot listen");
  acceptor_ = std::thread([this] { Accept(); });
}

RecordingRelay::~RecordingRelay() {
  // The acceptor is joined first so that nothing is added to `sockets_` or `pumps_` while they are
  // walked below without the lock.
  stop_.store(true);
  acceptor_.join();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Shutting down makes each pump's blocked recv return 0; closing waits until after the joins,
    // so no pump uses a descriptor number that has been reused.
    for (int s : sockets_) shutdown(s, SHUT_RDWR);
  }
  for (std::thread& pump : pumps_) pump.join();
  for (int s : sockets_) close(s);
  close(listener_);
}

std::vector<RecordingRelay::Event> RecordingRelay::events() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return events_;
}

void RecordingRelay::Record(Event::Kind kind, int connection, const char* bytes, size_t count) {
  std::lock_guard<std::mutex> guard(mutex_);
  events_.push_back({kind, connection, std::string(bytes, count)});
}

void RecordingRelay::Accept() {
  int next = 0;
  while (!stop_.load()) {
    pollfd entry{listener_, POLLIN, 0};
    // The 20 ms timeout bounds how long `stop_` goes unchecked; timeouts and errors just loop.
    if (poll(&entry, 1, 20) <= 0) continue;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int connection = next++;
    // The number is used even when the server cannot be reached, so that connection shows only its
    // kOpened event.
    Record(Event::kOpened, connection, "", 0);
    const int server = ConnectLoopback(server_port_);
    if (server < 0) {
      close(client);
      continue;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    sockets_.push_back(client);
    sockets_.push_back(server);
    pumps_.emplace_back([this, connection, client, server] { Pump(connection, client, server, true); });
    pumps_.emplace_back([this, connection, client, server] { Pump(connection, server, client, false); });
  }
}

void RecordingRelay::Pump(int connection, int from, int to, bool from_client) {
  char buffer[65536];
  for (;;) {
    ssize_t got = recv(from, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    Record(from_client ? Event::kFromClient : Event::kFromServer, connection, buffer, static_cast<size_t>(got));
    for (ssize_t sent = 0; sent < got;) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; the loop
      // resends what a partial send left.
      ssize_t n = send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      // On a failed send the pump ends without shutting `to` down.
      if (n <= 0) return;
      sent += n;
    }
  }
  // Pass the end on, so each side sees the other close.
  shutdown(to, SHUT_WR);
}

}  // namespace corvane_test
