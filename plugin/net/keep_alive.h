// The keep-alive thread of a session: every N + 1 seconds it calls the session's NOOP,
// which takes the session lock only if nobody holds it and otherwise skips its turn.
// Stopping wakes the thread at once instead of letting it finish its second.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane {

class KeepAlive {
 public:
  KeepAlive() = default;
  ~KeepAlive();  // Stop
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

  // Starts the thread when `seconds` is above 0; `noop` runs on it.
  void Start(int seconds, std::function<void()> noop);
  // Ends and joins the thread; a NOOP under way finishes first. The session calls this
  // before anything the NOOP uses goes away.
  void Stop();

 private:
  void Loop(int seconds);

  std::function<void()> noop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace corvane
