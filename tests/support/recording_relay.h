// A loopback relay between clients and a server that records, in one order, every
// connection opened and every piece of bytes in each direction. A piece is recorded
// before it is passed on, so the record never shows a reply before the command that
// caused it; tests read from it whether the commands of several sessions overlapped.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane_test {

class RecordingRelay {
 public:
  explicit RecordingRelay(int server_port);
  ~RecordingRelay();
  RecordingRelay(const RecordingRelay&) = delete;
  RecordingRelay& operator=(const RecordingRelay&) = delete;

  int port() const { return port_; }

  struct Event {
    enum Kind { kOpened, kFromClient, kFromServer } kind;
    int connection;  // 0, 1, ... in the order accepted
    std::string bytes;
  };
  std::vector<Event> events() const;

 private:
  void Accept();
  void Pump(int connection, int from, int to, bool from_client);
  void Record(Event::Kind kind, int connection, const char* bytes, size_t count);

  int server_port_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::vector<int> sockets_;
  std::vector<std::thread> pumps_;
};

}  // namespace corvane_test
