/*
 * Runs a command line in a tmux server of its own and drives it through tmux commands run with
 * popen. The constructor wraps the command with a fixed environment and with a tail that prints
 * its exit status and keeps the pane open. Keys and Type send input; Screen, WaitFor, WaitForGone,
 * LineWith, Row and ColumnOf read the captured pane text. StyleOf reads the pane again with escape
 * sequences and replays their SGR codes. The destructor kills the server and fails the test if
 * stderr holds a sanitizer or runtime-error report.
 */
#include "tests/support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include <gtest/gtest.h>

namespace corvane_test {

namespace {

// Each quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Only the command's standard output is kept; its exit status is ignored, and a failed popen gives
// "".
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace

HostEnvironment::HostEnvironment() {
  // create_directories also succeeds when the folders already exist.
  std::filesystem::create_directories(home());
  std::filesystem::create_directories(data());
}

std::string CorvaneProgram() { return std::string(CORVANE_BINARY_DIR) + "/corvane"; }
std::string FakePluginLibrary() { return std::string(CORVANE_BINARY_DIR) + "/tests/fake_plugin.so"; }

TmuxSession::TmuxSession(const HostEnvironment& environment, const std::string& command, int width, int height) {
  static std::atomic<int> counter{0};
  // The pid and the counter give each session its own tmux socket (-L), so sessions and parallel
  // test processes never share a server.
  socket_ = "corvane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  error_file_ = environment.dir.File("stderr-" + std::to_string(counter) + ".txt");
  // The program gets a UTF-8 locale, and HOME, the XDG folders and the registry point into the
  // test folder instead of the user's own.
  std::string environment_line = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME=" + Quote(environment.home()) +
                                 " XDG_DATA_HOME=" + Quote(environment.data()) +
                                 " XDG_CONFIG_HOME=" + Quote(environment.dir.File("config")) +
                                 " CORVANE_REGISTRY=" + Quote(environment.registry());
  // The wrapper keeps the pane after the program ends, so that its exit can be seen.
  std::string inner = environment_line + " " + command + " 2>" + Quote(error_file_) +
                      "; echo CORVANE-EXITED=$?; sleep 60";
  // "-f /dev/null" skips any tmux configuration, so the pane size and keys are exactly those
  // given.
  Tmux("-f /dev/null new-session -d -s main -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
       Quote(inner));
}

TmuxSession::~TmuxSession() {
  // Killing the server ends the program, so stderr is complete before it is read.
  Tmux("kill-server");
  // Whatever the program wrote to stderr must not be a sanitizer's report.
  std::string errors = ReadFile(error_file_);
  if (errors.find("Sanitizer") != std::string::npos || errors.find("runtime error:") != std::string::npos) {
    ADD_FAILURE() << "the program reported:\n" << errors;
  }
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  // "-u" makes tmux assume UTF-8, and "2>&1" puts tmux's own errors into the returned text.
  return Run("tmux -u -L " + socket_ + " " + arguments + " 2>&1");
}

void TmuxSession::Keys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    Tmux("send-keys -t main " + Quote(key));
    // Pausing 60 ms after each key makes the program receive the keys one at a time rather than
    // together.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
}

void TmuxSession::Type(const std::string& text) {
  // "-l" sends the text literally, so a word like "Enter" is typed as letters, not as a key name.
  Tmux("send-keys -t main -l " + Quote(text));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

std::string TmuxSession::Screen() const { return Tmux("capture-pane -p -t main"); }

// The screen is captured at least once even with a zero timeout, then every 30 ms; on timeout the
// last screen goes to stderr.
bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string screen = Screen();
    if (screen.find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::cerr << "--- waited in vain for \"" << text << "\"; the screen:\n" << screen << "---\n";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

bool TmuxSession::QuitWithF10() {
  Keys({"F10"});
  // Enter is sent only once the quit question shows, so it answers that question.
  if (!WaitFor("Do you want to quit Corvane?")) return false;
  Keys({"Enter"});
  // The wrapper's "echo CORVANE-EXITED=$?" shows the program's exit status.
  return WaitFor("CORVANE-EXITED=0");
}

bool TmuxSession::WaitForGone(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string screen = Screen();
    if (screen.find(text) == std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::cerr << "--- \"" << text << "\" stayed; the screen:\n" << screen << "---\n";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

std::string TmuxSession::LineWith(const std::string& text) const {
  std::string screen = Screen();
  size_t at = screen.find(text);
  if (at == std::string::npos) return "";
  // Only the line of the first match is returned: from the newline before it up to the next one.
  size_t start = screen.rfind('\n', at);
  size_t end = screen.find('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Rows count from 0; a row past the last newline gives "".
std::string TmuxSession::Row(int y) const {
  std::string screen = Screen();
  size_t start = 0;
  for (int row = 0; row < y; ++row) {
    start = screen.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  size_t end = screen.find('\n', start);
  return screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so for "€ab", "ab" is
// at column 1, not 3.
int TmuxSession::ColumnOf(const std::string& text) const {
  std::string line = LineWith(text);
  size_t at = line.find(text);
  if (at == std::string::npos) return -1;
  int column = 0;
  for (size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

void TmuxSession::Resize(int width, int height) {
  Tmux("resize-window -t main -x " + std::to_string(width) + " -y " + std::to_string(height));
}

namespace {

// The graphic rendition in force while reading captured escape sequences.
struct Rendition {
  std::string foreground = "default", background = "default";
  bool bold = false, dim = false, underline = false, reverse = false;
  std::string Text() const {
    std::string text = "fg=" + foreground + " bg=" + background;
    if (bold) text += " bold";
    if (dim) text += " dim";
    if (underline) text += " underline";
    if (reverse) text += " reverse";
    return text;
  }
  void Apply(const std::vector<int>& codes) {
    for (size_t i = 0; i < codes.size(); ++i) {
      int c = codes[i];
      // Code 0 resets everything, and 22 clears bold and dim together.
      if (c == 0) *this = Rendition();
      else if (c == 1) bold = true;
      else if (c == 2) dim = true;
      else if (c == 4) underline = true;
      else if (c == 7) reverse = true;
      else if (c == 22) bold = dim = false;
      else if (c == 24) underline = false;
      else if (c == 27) reverse = false;
      else if (c >= 30 && c <= 37) foreground = std::to_string(c - 30);
      else if (c >= 90 && c <= 97) foreground = std::to_string(c - 90 + 8);
      else if (c == 39) foreground = "default";
      else if (c >= 40 && c <= 47) background = std::to_string(c - 40);
      else if (c >= 100 && c <= 107) background = std::to_string(c - 100 + 8);
      else if (c == 49) background = "default";
      else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
        (c == 38 ? foreground : background) = std::to_string(codes[i + 2]);
        i += 2;
      } else if ((c == 38 || c == 48) && i + 4 < codes.size() && codes[i + 1] == 2) {
        (c == 38 ? foreground : background) = "rgb" + std::to_string(codes[i + 2]) + "," +
                                               std::to_string(codes[i + 3]) + "," + std::to_string(codes[i + 4]);
        // "48;2;10;20;30" gives bg=rgb10,20,30, skipping four codes.
        i += 4;
      }
    }
  }
};

}  // namespace

std::string TmuxSession::StyleOf(const std::string& text) const {
  // "-e" keeps the escape sequences in the capture.
  std::string captured = Tmux("capture-pane -e -p -t main");
  // Plain text and the rendition of each of its bytes, line by line.
  Rendition rendition;
  std::string plain;
  std::vector<std::string> looks;
  for (size_t i = 0; i < captured.size();) {
    // A CSI sequence runs from "ESC [" to its final byte in 0x40..0x7e.
    if (captured[i] == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      size_t end = i + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7e)) ++end;
      // Only SGR ("m") sequences change the rendition; others are skipped. "ESC[m" parses as the
      // single code 0, a reset.
      if (end < captured.size() && captured[end] == 'm') {
        std::vector<int> codes;
        std::string parameters = captured.substr(i + 2, end - i - 2);
        size_t start = 0;
        for (;;) {
          size_t semicolon = parameters.find(';', start);
          codes.push_back(std::atoi(parameters.substr(start, semicolon - start).c_str()));
          if (semicolon == std::string::npos) break;
          start = semicolon + 1;
        }
        rendition.Apply(codes);
      }
      // When the final byte is missing, `end` equals the size and the loop ends.
      i = end + 1;
      continue;
    }
    plain.push_back(captured[i]);
    // `looks` holds one entry per byte of `plain`, so a position found in `plain` indexes it
    // directly.
    looks.push_back(rendition.Text());
    ++i;
  }
  size_t at = plain.find(text);
  // The result is the style of the first byte of the first occurrence.
  return at == std::string::npos ? "" : looks[at];
}

// "#{pane_pid}" is the process id of the pane's first process, the wrapper shell.
int TmuxSession::PanePid() const { return std::atoi(Tmux("display-message -p -t main '#{pane_pid}'").c_str()); }

}  // namespace corvane_test
