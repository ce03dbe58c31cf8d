// The terminal host under tmux, for end-to-end tests: a detached session of a fixed
// size on a tmux server of its own, keys sent with send-keys, the screen read with
// capture-pane, waits polled against a deadline. The session and its server go when
// the object goes.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/plugin_harness.h"

namespace corvane_test {

// A fresh HOME, XDG_DATA_HOME and registry for one run of the program.
struct HostEnvironment {
  TempDir dir;
  std::string home() const { return dir.File("home"); }
  std::string data() const { return dir.File("data"); }
  std::string registry() const { return dir.File("registry.db"); }
  std::string plugin_folder() const { return data() + "/corvane/plugins"; }
  HostEnvironment();
};

std::string CorvaneProgram();
std::string FakePluginLibrary();

class TmuxSession {
 public:
  // Runs `command` (a shell command line) with the environment's variables set. When
  // it ends the pane shows "CORVANE-EXITED=<status>" and stays until the session goes.
  TmuxSession(const HostEnvironment& environment, const std::string& command, int width = 100, int height = 30);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names ("Enter", "F7", "M-F1", "C-c", "Tab"...), each sent on its own, a
  // moment apart, so that an Escape is never read as the start of the next key.
  void Keys(const std::vector<std::string>& keys);
  // Text typed literally.
  void Type(const std::string& text);
  std::string Screen() const;
  // Polls the screen until it holds the text; false (and the screen logged) on time-out.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool WaitForGone(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // F10, the host's question answered with Enter, and the program ending with status
  // 0; false at the first step that does not come.
  bool QuitWithF10();
  // The line of the screen holding the text, or "".
  std::string LineWith(const std::string& text) const;
  // Row y of the screen (from 0), or "".
  std::string Row(int y) const;
  // The screen column (in characters) where the text starts, -1 when it is not shown.
  int ColumnOf(const std::string& text) const;
  void Resize(int width, int height);
  // The look of the text's first cell where it first shows (capture-pane -e): its
  // colours and attributes as "fg=.. bg=.. bold reverse ...", "" when not shown.
  std::string StyleOf(const std::string& text) const;
  // The PID of the shell that runs the command in the pane.
  int PanePid() const;
  const std::string& error_file() const { return error_file_; }

 private:
  std::string Tmux(const std::string& arguments) const;
  std::string socket_;
  std::string error_file_;
};

}  // namespace corvane_test
