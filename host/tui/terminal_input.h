// The keyboard of the terminal. The user-interface thread reads keys from it; while a
// plugin entry point runs (and blocks that thread), a watcher thread reads the
// terminal instead and turns Ctrl+C and Esc into the plugin's break event at once.
// Other bytes the watcher reads are kept for the user-interface thread, so no key is
// lost. The watcher never touches ncurses.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/tui/key.h"
#include "host/tui/key_decoder.h"

namespace host {

class TerminalInput {
 public:
  // How long an Escape waits for the rest of a sequence before it counts alone.
  static constexpr int kEscapeDelayMs = 25;

  explicit TerminalInput(int fd);
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // The next key; Key::Resize() after the terminal changed size; Key() when
  // timeout_ms (-1: none) passed without a key.
  Key Read(int timeout_ms = -1);

  // A plugin call starts or ends (calls nest). While one runs and no modal window
  // reads keys, Ctrl+C or Esc calls on_break on the watcher thread.
  void BeginPluginCall(std::function<void()> on_break);
  // The outermost end also waits for an on_break that is running, so nothing the
  // callback uses is freed under it.
  void EndPluginCall();
  // A modal window reads keys inside a plugin call: the watcher stands aside.
  void BeginModal();
  void EndModal();

  // The terminal is gone (hung up or closed): Read gives Esc from then on, and the
  // program should end.
  bool hung_up() const { return hung_up_; }
  // Installs the SIGWINCH handler that makes Read give Key::Resize().
  void WatchResize();

 private:
  void Watch();
  bool WatcherActive() const { return call_depth_ > 0 && modal_depth_ == 0 && !ui_reading_ && !watcher_closed_; }
  // Reads what the terminal has now into pending_ (mutex held); false when the
  // terminal has closed.
  bool ReadAvailable();
  // Takes break keys out of pending_; true when one was there (mutex held).
  bool TakeBreak(bool escape_is_complete);

  int fd_;
  int wake_[2] = {-1, -1};  // wakes the watcher when its state changes
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;     // bytes read but not decoded yet
  KeyDecoder decoder_;      // user-interface thread only
  int call_depth_ = 0, modal_depth_ = 0;
  bool ui_reading_ = false;
  bool stop_ = false;
  bool hung_up_ = false;  // user-interface thread only
  bool watcher_closed_ = false;  // the watcher saw the terminal close
  std::function<void()> on_break_;
  bool break_running_ = false;  // the watcher is inside on_break, the mutex released
  std::thread watcher_;
};

}  // namespace host
