// A folder list of 100,000 folders on loopback, from a server of the bench's own that
// answers at once (its answers are made before the clock starts), so that what is
// measured is the client's cost of reading them:
//   corvane LIST:        the session's LIST "" * read into its folders;
//   corvane panel:       entering the account's folder list through the plugin's
//                        GetFindData, the server offering LIST-STATUS, so that one
//                        LIST brings every folder's counts: the whole listing;
//   imaplib LIST:        python3's imaplib sending the same LIST;
//   imaplib LIST-STATUS: imaplib sending the panel's LIST ... RETURN (STATUS ...).
// The tools take turns in each round; the medians and ratios are printed at the end.
// The benchmark asserts nothing.
//
// Run: build/bench/folder_list_bench [--folders=100000] [--rounds=5]
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_accounts.h"
#include "bench/bench_rounds.h"
#include "plugin/net/imap.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/loopback.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"

namespace {

int g_folders = 100000;
std::map<std::string, std::vector<double>> g_seconds;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An IMAP4 server that knows LOGIN, CAPABILITY, LIST (with and without RETURN) and
// LOGOUT, each connection served on a thread of its own.
class InstantServer {
 public:
  InstantServer() {
    for (int f = 0; f < g_folders; ++f) {
      // Names of every kind a server writes: plain, nested, with a blank, in modified UTF-7.
      std::string name;
      switch (f % 4) {
        case 0: name = "\"Archive/" + std::to_string(f) + "\""; break;
        case 1: name = "\"Lists/corvane/Folder " + std::to_string(f) + "\""; break;
        case 2: name = "\"&BB8EMAQ,BDoEMA-/" + std::to_string(f) + "\""; break;
        default: name = "\"Project-" + std::to_string(f) + "\""; break;
      }
      const std::string list = "* LIST (\\HasNoChildren) \"/\" " + name + "\r\n";
      plain_ += list;
      counted_ += list + "* STATUS " + name + " (MESSAGES " + std::to_string(f % 1000) + " RECENT 0 UNSEEN " +
                  std::to_string(f % 7) + ")\r\n";
    }
    listener_ = corvane_test::ListenLoopback(&port_);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~InstantServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    std::lock_guard<std::mutex> hold(mutex_);
    for (std::thread& t : sessions_) t.join();
  }
  int port() const { return port_; }

 private:
  void Accept() {
    while (!stop_) {
      const int s = accept(listener_, nullptr, nullptr);
      if (s < 0) return;
      std::lock_guard<std::mutex> hold(mutex_);
      sessions_.emplace_back([this, s] { Serve(s); });
    }
  }

  static bool SendAll(int s, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  void Serve(int s) {
    std::string pending;
    char piece[4096];
    bool open = SendAll(s, "* OK instant server ready\r\n");
    while (open) {
      const ssize_t n = recv(s, piece, sizeof piece, 0);
      if (n <= 0) break;
      pending.append(piece, static_cast<size_t>(n));
      for (size_t end; open && (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        const size_t blank = line.find(' ');
        const std::string tag = line.substr(0, blank);
        std::string word = blank == std::string::npos ? "" : line.substr(blank + 1, line.find(' ', blank + 1) - blank - 1);
        for (char& c : word) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (word == "CAPABILITY") {
          open = SendAll(s, "* CAPABILITY IMAP4rev1 LIST-EXTENDED LIST-STATUS\r\n" + tag + " OK done\r\n");
        } else if (word == "LIST") {
          const bool counted = line.find(" RETURN ") != std::string::npos;
          open = SendAll(s, counted ? counted_ : plain_) && SendAll(s, tag + " OK List completed.\r\n");
        } else if (word == "LOGOUT") {
          SendAll(s, "* BYE\r\n" + tag + " OK done\r\n");
          open = false;
        } else {
          open = SendAll(s, tag + " OK done\r\n");
        }
      }
    }
    close(s);
  }

  std::string plain_, counted_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> sessions_;
};

// Seconds of one LIST on a session logged in already; 0 when it came wrong.
double SessionList(corvane::IMAP& session) {
  std::vector<corvane::ListedMailbox> listed;
  const auto start = std::chrono::steady_clock::now();
  const int result = session.List("\"\"", "*", &listed);
  const double seconds = Since(start);
  return result == 0 && static_cast<int>(listed.size()) == g_folders ? seconds : 0;
}

// Seconds of one GetFindData of the folder list; 0 when it came wrong.
double PanelList(corvane_test::PluginHarness& harness) {
  host::PluginPanel& panel = harness.host.panel();
  static_cast<corvane::Corvane*>(panel.handle())->ClearCache();
  const auto start = std::chrono::steady_clock::now();
  const bool read = panel.Read();
  const double seconds = Since(start);
  // ".." and the folders, the last one with its counts.
  const bool whole = read && panel.item_count() == g_folders + 1 && panel.column(g_folders, 1) != "?";
  return whole ? seconds : 0;
}

// The script prints the seconds of each of `rounds` LISTs, each followed by the count.
std::vector<double> Imaplib(int port, bool counted, int rounds) {
  const std::string command = counted ? "m._simple_command('LIST', '\\\"\\\"', '*', 'RETURN', "
                                        "'(STATUS', '(MESSAGES', 'RECENT', 'UNSEEN))')"
                                      : "m._simple_command('LIST', '\\\"\\\"', '*')";
  const std::string script =
      "import imaplib, time\n"
      "m = imaplib.IMAP4('127.0.0.1', " + std::to_string(port) + ")\n"
      "m.login('bench', 'secret')\n"
      "for i in range(" + std::to_string(rounds) + "):\n"
      "    t = time.perf_counter()\n"
      "    typ, dat = " + command + "\n"
      "    typ, dat = m._untagged_response(typ, dat, 'LIST')\n"
      "    e = time.perf_counter() - t\n"
      "    m.untagged_responses.clear()\n"
      "    print(e, len(dat))\n"
      "m.logout()\n";
  const std::string output = corvane_bench::CommandOutput("/usr/bin/python3 -c \"" + script + "\"");
  std::vector<double> seconds = corvane_bench::SecondsOfCountedRuns(output, g_folders);
  if (seconds.empty()) fprintf(stderr, "imaplib: %s\n", output.c_str());
  return seconds;
}

void Record(const std::string& tool, double seconds) {
  if (seconds > 0) g_seconds[tool].push_back(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--folders=", 10) == 0) g_folders = std::atoi(argv[i] + 10);
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
  }
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;
  corvane::Timeout = 60;
  corvane::CopyText(corvane::IMAP_Inbox, "*");
  InstantServer server;

  corvane::IMAP session(false, "", 0);
  if (session.Connect("127.0.0.1", server.port()) != 0 || session.Login("bench", "secret") != 0 ||
      session.Capability() != 0) {
    fprintf(stderr, "no session: %s\n", static_cast<const char*>(session.LastError()));
    return 1;
  }
  corvane_bench::AddAccount("Bench folders", corvane::kMailboxImap4, server.port(), "bench", "secret");
  host::PluginPanel& panel = harness.host.panel();
  if (!panel.Open() || panel.SetDirectory("Bench folders") != TRUE) {
    fprintf(stderr, "cannot enter the folder list\n");
    return 1;
  }

  for (int round = 0; round < rounds; ++round) {
    Record("corvane LIST", SessionList(session));
    for (double s : Imaplib(server.port(), false, 1)) Record("imaplib LIST", s);
    Record("corvane panel", PanelList(harness));
    for (double s : Imaplib(server.port(), true, 1)) Record("imaplib LIST-STATUS", s);
  }
  panel.Close();
  (void)session.Logout();

  const auto median = [](const char* tool) { return corvane_bench::Median(g_seconds[tool]); };
  const double list = median("corvane LIST"), imaplib = median("imaplib LIST");
  const double whole = median("corvane panel"), imaplib_counted = median("imaplib LIST-STATUS");
  printf("A list of %d folders on loopback, medians of %d rounds (seconds):\n", g_folders, rounds);
  printf("  LIST \"\" *                  corvane session %7.3f   python3 imaplib %7.3f   ratio %.2f\n", list, imaplib,
         imaplib > 0 ? list / imaplib : 0);
  printf("  LIST with STATUS (panel)   corvane panel   %7.3f   python3 imaplib %7.3f   ratio %.2f\n", whole,
         imaplib_counted, imaplib_counted > 0 ? whole / imaplib_counted : 0);
  printf("(goal: the folder list in under 1 s)\n");
  return 0;
}
