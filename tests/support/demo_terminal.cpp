#include "tests/support/demo_terminal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>


namespace corvane_test {

std::string DemoHostCommand(const std::string& files_folder) {
  std::string command = CorvaneProgram();
  for (const std::string& argument : DemoSetup::HostArguments(files_folder)) command += " '" + argument + "'";
  return command;
}

std::string PanelStatus(const TmuxSession& session, int side) {
  std::istringstream screen(session.Screen());
  std::string line, previous, status;
  while (std::getline(screen, line)) {
    // The status line is the last one above the panels' bottom frame.
    if (line.rfind("╚", 0) == 0) status = previous;
    previous = line;
  }
  const size_t middle = status.find("║║");
  if (middle == std::string::npos) return "";
  std::string half = side == 0 ? status.substr(0, middle) : status.substr(middle + std::string("║║").size());
  const std::string frame = "║";
  if (half.rfind(frame, 0) == 0) half.erase(0, frame.size());
  if (half.size() >= frame.size() && half.compare(half.size() - frame.size(), frame.size(), frame) == 0) {
    half.erase(half.size() - frame.size());
  }
  return half;
}

namespace {

// Sends the key and waits until the panel's status line changes; false when it stays.
bool KeyMovesCursor(TmuxSession& session, int side, const std::string& key) {
  const std::string before = PanelStatus(session, side);
  session.Keys({key});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PanelStatus(session, side) != before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

bool CursorTo(TmuxSession& session, int side, const std::string& name) {
  KeyMovesCursor(session, side, "Home");  // stays when the cursor is on the first item already
  for (int step = 0; step < 200; ++step) {
    if (PanelStatus(session, side).rfind(name + " ", 0) == 0) return true;
    if (!KeyMovesCursor(session, side, "Down")) break;  // the end of the list
  }
  std::cerr << "--- no item \"" << name << "\" found with the cursor; the screen:\n" << session.Screen() << "---\n";
  return false;
}

namespace {

// A bare IMAP4 client of its own, so that what the tests see of the server does not
// depend on the code under test.
class BareImap {
 public:
  explicit BareImap(int port) {
    socket_ = ConnectLoopback(port, 10);
    if (socket_ < 0) return;
    std::string greeting;
    connected_ = ReadUntil("\r\n", &greeting) && greeting.rfind("* OK", 0) == 0;
  }
  ~BareImap() {
    if (socket_ >= 0) ::close(socket_);
  }

  // Sends a tagged command; its whole response (true only for OK) into *response.
  bool Command(const std::string& command, std::string* response) {
    const std::string tag = "t" + std::to_string(++tags_);
    const std::string line = tag + " " + command + "\r\n";
    if (!connected_ || send(socket_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
      return false;
    }
    response->clear();
    for (;;) {
      if (!ReadUntil("\r\n", response)) return false;
      // The tagged line ends the response (a literal never starts with the tag here).
      const size_t line_start = response->rfind("\r\n", response->size() - 3);
      const size_t start = line_start == std::string::npos ? 0 : line_start + 2;
      if (response->compare(start, tag.size() + 1, tag + " ") == 0) {
        return response->compare(start + tag.size() + 1, 2, "OK") == 0;
      }
    }
  }

 private:
  bool ReadUntil(const std::string& end, std::string* text) {
    char c;
    while (recv(socket_, &c, 1, 0) == 1) {
      *text += c;
      if (text->size() >= end.size() && text->compare(text->size() - end.size(), end.size(), end) == 0) return true;
    }
    return false;
  }

  int socket_ = -1;
  bool connected_ = false;
  int tags_ = 0;
};

}  // namespace

std::vector<std::string> DemoFolderIds(DemoSetup& demo, const std::string& folder) {
  std::vector<std::string> ids;
  BareImap imap(demo.dovecot().imap_port());
  std::string response;
  if (!imap.Command(std::string("LOGIN ") + kDemoUser + " " + kDemoPassword, &response) ||
      !imap.Command("EXAMINE \"" + folder + "\"", &response)) {
    ADD_FAILURE() << "the demo mailbox cannot be read: " << response;
    return ids;
  }
  if (response.find(" 0 EXISTS") != std::string::npos) return ids;
  if (!imap.Command("FETCH 1:* (BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])", &response)) {
    ADD_FAILURE() << "FETCH failed: " << response;
    return ids;
  }
  // "* n FETCH" responses come in the order of n.
  for (size_t at = response.find(" FETCH "); at != std::string::npos; at = response.find(" FETCH ", at + 1)) {
    const size_t field = response.find("Message-ID: <", at);
    const size_t end = field == std::string::npos ? field : response.find('>', field);
    ids.push_back(end == std::string::npos ? "" : response.substr(field + 12, end - field - 11));
  }
  imap.Command("LOGOUT", &response);
  return ids;
}

}  // namespace corvane_test
