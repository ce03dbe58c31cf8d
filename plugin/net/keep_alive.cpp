/*
 * Runs the noop callback on its own thread after enough one-second waits; Stop sets stopping_
 * under the mutex and notifies, ending the wait at once, then joins.
 */
#include "plugin/net/keep_alive.h"

#include <chrono>

namespace corvane {

KeepAlive::~KeepAlive() { Stop(); }

void KeepAlive::Start(int seconds, std::function<void()> noop) {
  if (seconds <= 0 || thread_.joinable()) return;
  noop_ = std::move(noop);
  thread_ = std::thread([this, seconds] { Loop(seconds); });
}

void KeepAlive::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void KeepAlive::Loop(int seconds) {
  int idle_seconds = 0;
  std::unique_lock<std::mutex> guard(mutex_);
  while (!stopping_) {
    if (wake_.wait_for(guard, std::chrono::seconds(1), [this] { return stopping_; })) break;
    if (++idle_seconds > seconds) {
      // Unlocked so Stop can set the flag while noop_ runs.
      guard.unlock();
      noop_();
      guard.lock();
      idle_seconds = 0;
    }
  }
}

}  // namespace corvane
