/*
 * Reads keys from a terminal descriptor on the user-interface thread, while a watcher thread picks
 * breaks out of the input during plugin calls. Both threads share pending_ under mutex_: the
 * watcher appends what it reads and Read moves it into the decoder. SIGWINCH writes a byte into a
 * pipe that Read polls, which becomes a resize key, and the wake pipe lets the destructor cut the
 * watcher's poll short. BeginPluginCall, BeginModal and ui_reading_ decide through WatcherActive
 * when the watcher reads.
 */
#include "host/tui/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace host {

namespace {

// Shared by the process and made once by WatchResize; Read polls its read end.
int resize_pipe[2] = {-1, -1};

// Only write is called here, and errno is restored so the interrupted code sees its own value.
void OnResize(int) {
  int saved = errno;
  if (resize_pipe[1] >= 0) {
    char byte = 1;
    // The pipe is non-blocking: when it is full the write fails, and the bytes already in it still
    // report the resize.
    [[maybe_unused]] ssize_t ignored = write(resize_pipe[1], &byte, 1);
  }
  errno = saved;
}

// Reads until the descriptor is empty; it relies on O_NONBLOCK from MakePipe not to block.
void Drain(int fd) {
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

// On failure both ends are -1, and every user checks for >= 0 and goes on without the pipe.
void MakePipe(int fds[2]) {
  if (pipe(fds) != 0) {
    fds[0] = fds[1] = -1;
    return;
  }
  for (int i = 0; i < 2; ++i) {
    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  }
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd) {
  MakePipe(wake_);
  watcher_ = std::thread([this] { Watch(); });
}

TerminalInput::~TerminalInput() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // stop_ is set under the lock; the notify wakes an idle wait_for and the byte wakes a poll, so
    // join does not wait out a timeout.
    stop_ = true;
  }
  changed_.notify_all();
  if (wake_[1] >= 0) [[maybe_unused]] ssize_t ignored = write(wake_[1], "x", 1);
  watcher_.join();
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

void TerminalInput::WatchResize() {
  if (resize_pipe[0] < 0) MakePipe(resize_pipe);
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls restart instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

bool TerminalInput::ReadAvailable() {
  if (fd_ < 0) return true;
  char buffer[256];
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    // A zero timeout takes only what is there now, so this never blocks with the mutex held.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return true;
    ssize_t got = read(fd_, buffer, sizeof buffer);
    // A read of 0 is end of file: the terminal has closed.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (got < 0) return true;
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

Key TerminalInput::Read(int timeout_ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // While set, WatcherActive is false so the watcher leaves bytes to this thread; Done clears it
    // on every return path.
    ui_reading_ = true;
  }
  struct Done {
    TerminalInput* self;
    ~Done() {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->ui_reading_ = false;
    }
  } done{this};

  if (hung_up_) return Key::Press(VK_ESCAPE);
  long long deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Moved under the lock because the watcher may be appending at the same time.
      decoder_.Feed(pending_);
      pending_.clear();
    }
    if (auto key = decoder_.Next(false)) return *key;
    if (hung_up_) return Key::Press(VK_ESCAPE);
    // Wait for bytes; an unfinished sequence waits the Escape delay at most.
    int wait = -1;
    if (decoder_.waiting()) wait = kEscapeDelayMs;
    if (deadline >= 0) {
      long long left = deadline - NowMs();
      if (left < 0) left = 0;
      // With an unfinished sequence and 10 ms left: wait = min(25, 10) = 10.
      wait = wait < 0 ? static_cast<int>(left) : std::min<int>(wait, static_cast<int>(left));
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
    int ready = poll(fds, resize_pipe[0] >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR) {
      hung_up_ = true;
      return Key::Press(VK_ESCAPE);
    }
    // A resize is reported before input; bytes not read yet stay for the next Read.
    if (resize_pipe[0] >= 0 && (fds[1].revents & POLLIN)) {
      Drain(resize_pipe[0]);
      return Key::Resize();
    }
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      bool open;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        open = ReadAvailable();
      }
      if (!open) hung_up_ = true;
      // Loops back to decode the new bytes; after a hang-up, keys already decoded come out before
      // the Escape.
      continue;
    }
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      hung_up_ = true;
      return Key::Press(VK_ESCAPE);
    }
    // The wait ran out mid-sequence: Next(true) takes it as complete, such as a lone Escape.
    if (ready == 0 && decoder_.waiting()) {
      if (auto key = decoder_.Next(true)) return *key;
    }
    if (deadline >= 0 && NowMs() >= deadline) return Key();
  }
}

void TerminalInput::BeginPluginCall(std::function<void()> on_break) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the outermost call's on_break is kept; nested calls only count.
    if (call_depth_++ == 0) on_break_ = std::move(on_break);
  }
  changed_.notify_all();
}

void TerminalInput::EndPluginCall() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (call_depth_ > 0 && --call_depth_ == 0) {
    on_break_ = nullptr;
    // A break already on its way still reaches what the call named; once this returns,
    // that may go (a panel closed right after).
    changed_.wait(lock, [this] { return !break_running_; });
  }
}

void TerminalInput::BeginModal() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++modal_depth_;
}

void TerminalInput::EndModal() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (modal_depth_ > 0) --modal_depth_;
  }
  changed_.notify_all();
}

// Ctrl+C is removed anywhere; "a\x1B\x1Bb" gives a break and keeps "ab", while "\x1B[A" keeps its
// Escape because it is neither last nor doubled.
bool TerminalInput::TakeBreak(bool escape_is_complete) {
  bool found = false;
  std::string kept;
  for (size_t i = 0; i < pending_.size(); ++i) {
    char c = pending_[i];
    if (c == 0x03) {
      found = true;
      continue;
    }
    if (c == 0x1B) {
      bool last = i + 1 == pending_.size();
      bool doubled = !last && pending_[i + 1] == 0x1B;
      if ((last && escape_is_complete) || doubled) {
        found = true;
        if (doubled) ++i;
        continue;
      }
    }
    kept += c;
  }
  pending_ = std::move(kept);
  return found;
}

void TerminalInput::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (!WatcherActive() || fd_ < 0) {
      // The timed wait re-checks the state at least every 50 ms; notifications wake it sooner.
      changed_.wait_for(lock, std::chrono::milliseconds(50));
      continue;
    }
    // The mutex is released during poll so the user-interface thread can change state; the 20 ms
    // timeout brings the checks back.
    lock.unlock();
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int ready = poll(fds, wake_[0] >= 0 ? 2 : 1, 20);
    if (wake_[0] >= 0 && (fds[1].revents & POLLIN)) Drain(wake_[0]);
    lock.lock();
    // The state may have changed while unlocked, so it is checked again.
    if (stop_ || !WatcherActive() || ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (!ReadAvailable() || !(fds[0].revents & POLLIN)) {
      watcher_closed_ = true;  // the user-interface thread finds out when it reads
      continue;
    }
    bool escape_waits = !pending_.empty() && pending_.back() == 0x1B;
    if (escape_waits) {
      // An Escape alone is a break; one that starts a sequence is a key for later.
      lock.unlock();
      pollfd more{fd_, POLLIN, 0};
      // Waits up to kEscapeDelayMs for the rest of a sequence; bytes that follow make the Escape
      // not last, so TakeBreak keeps it.
      int followed = poll(&more, 1, kEscapeDelayMs);
      lock.lock();
      if (!WatcherActive()) continue;
      if (followed > 0) ReadAvailable();
    }
    if (TakeBreak(true) && on_break_) {
      // A copy runs with the mutex released; break_running_ lets EndPluginCall wait until it
      // returns.
      std::function<void()> on_break = on_break_;
      break_running_ = true;
      lock.unlock();
      on_break();
      lock.lock();
      break_running_ = false;
      changed_.notify_all();
    }
  }
}

}  // namespace host
