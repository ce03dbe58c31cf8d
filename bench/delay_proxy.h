// A TCP proxy on loopback that holds every byte a chosen time in each direction, so
// that a server on this machine answers as one across a network would: with a delay
// of D each way, a command and its reply take a round trip of 2 D, while bytes sent
// together still travel together (the bandwidth is not limited). Used by the
// benchmarks; it listens on 127.0.0.1 on a port of its own choosing and forwards to
// one target port on 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane_bench {

class DelayProxy {
 public:
  using Clock = std::chrono::steady_clock;

  DelayProxy(int target_port, std::chrono::milliseconds delay_each_way)
      : target_port_(target_port), delay_(delay_each_way) {}
  ~DelayProxy() { Stop(); }
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;

  // Listens; false when no port could be had.
  bool Start() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return false;
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return false;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
    return true;
  }

  // Closes the listener and every connection, and waits for their threads.
  void Stop() {
    if (stopping_.exchange(true)) return;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) close(listener_);
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      threads.swap(threads_);
    }
    for (auto& pipe : pipes_) pipe->Wake();
    for (std::thread& thread : threads) thread.join();
    for (int fd : sockets_) close(fd);
  }

  int port() const { return port_; }

 private:
  // One direction of one connection: what was read, each piece with the time it may go.
  struct Pipe {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<Clock::time_point, std::string>> pieces;
    bool closed = false;
    void Wake() {
      std::lock_guard<std::mutex> lock(mutex);
      closed = true;
      ready.notify_all();
    }
  };

  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  // Waits up to 50 ms for the socket to be readable, so that a stop is seen.
  bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 50) > 0;
  }

  void Accept() {
    while (!stopping_) {
      if (!Readable(listener_)) continue;
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      int server = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in target = Loopback(target_port_);
      if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(client);
        if (server >= 0) close(server);
        continue;
      }
      int yes = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      std::lock_guard<std::mutex> lock(mutex_);
      sockets_.push_back(client);
      sockets_.push_back(server);
      for (auto [from, to] : {std::pair{client, server}, std::pair{server, client}}) {
        auto pipe = std::make_shared<Pipe>();
        pipes_.push_back(pipe);
        threads_.emplace_back([this, from, pipe] { Read(from, *pipe); });
        threads_.emplace_back([this, to, pipe] { Write(to, *pipe); });
      }
    }
  }

  void Read(int from, Pipe& pipe) {
    std::vector<char> buffer(256 * 1024);
    while (!stopping_) {
      if (!Readable(from)) continue;
      ssize_t n = recv(from, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(pipe.mutex);
      pipe.pieces.emplace_back(Clock::now() + delay_, std::string(buffer.data(), static_cast<size_t>(n)));
      pipe.ready.notify_all();
    }
    pipe.Wake();
  }

  void Write(int to, Pipe& pipe) {
    for (;;) {
      std::pair<Clock::time_point, std::string> piece;
      {
        std::unique_lock<std::mutex> lock(pipe.mutex);
        pipe.ready.wait(lock, [&] { return !pipe.pieces.empty() || pipe.closed; });
        if (pipe.pieces.empty()) break;  // closed and all sent
        piece = std::move(pipe.pieces.front());
        pipe.pieces.pop_front();
      }
      std::this_thread::sleep_until(piece.first);
      if (stopping_) break;
      size_t done = 0;
      while (done < piece.second.size()) {
        ssize_t n = send(to, piece.second.data() + done, piece.second.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      if (done < piece.second.size()) break;
    }
    shutdown(to, SHUT_WR);  // the other side's end of stream goes on, delayed as the bytes
  }

  int target_port_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<Pipe>> pipes_;
  std::vector<int> sockets_;
};

}  // namespace corvane_bench
