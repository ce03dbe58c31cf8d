// Listing a mailbox of 1,000 messages across a network: a real Dovecot behind the
// bench's delay proxy (20 ms each way, a 40 ms round trip, unless asked otherwise).
// Corvane is measured through the plugin's entry points as the host calls them:
//   POP3:  entering the mailbox (connect, log in, list every message);
//   IMAP4: entering INBOX from the logged-in folder list.
// Beside it, in the same run and through the same proxy, Python sends the commands a
// listing needs the way a client that does not wait for each reply would:
//   poplib:  log in, STAT, then LIST, UIDL and TOP n 0 for every message sent
//            together and the replies read in order;
//   imaplib: SELECT, then one FETCH 1:* of UID, FLAGS, size, date and the header
//            fields the columns show.
// The benchmark asserts nothing; it prints each median and the ratio of this run.
//
// Run: build/bench/delayed_listing_bench [--messages=1000] [--delay_ms=20] [--rounds=1]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_accounts.h"
#include "bench/bench_rounds.h"
#include "bench/delay_proxy.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace {

const char* const kUser = "distant";
const char* const kPassword = "secret";

int g_messages = 1000;
corvane_test::PluginHarness* g_harness = nullptr;
std::map<std::string, std::vector<double>> g_seconds;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Enters `path` level by level; only the last level is timed. 0 when the listing came wrong.
double CorvaneListing(const std::vector<std::string>& path) {
  host::PluginPanel& panel = g_harness->host.panel();
  g_harness->ui.Clear();
  if (!panel.Open()) return 0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (panel.SetDirectory(path[i]) != TRUE) return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  const bool entered = panel.SetDirectory(path.back()) == TRUE;
  const double seconds = Since(start);
  const bool whole = entered && panel.item_count() == g_messages + 1;
  panel.Close();
  return whole ? seconds : 0;
}

// The script prints "seconds count".
double PythonListing(const std::string& script) {
  double seconds = 0;
  int count = 0;
  const std::string output = corvane_bench::CommandOutput("/usr/bin/python3 -c \"" + script + "\"");
  if (sscanf(output.c_str(), "%lf %d", &seconds, &count) != 2 || count != g_messages) {
    fprintf(stderr, "python: %s\n", output.c_str());
    return 0;
  }
  return seconds;
}

std::string PoplibPipelined(int port) {
  return "import poplib, time\n"
         "t = time.perf_counter()\n"
         "p = poplib.POP3('127.0.0.1', " + std::to_string(port) + ")\n"
         "p.user('" + kUser + "'); p.pass_('" + kPassword + "')\n"
         "count = p.stat()[0]\n"
         "commands = [b'LIST', b'UIDL'] + [b'TOP %d 0' % n for n in range(1, count + 1)]\n"
         "p.sock.sendall(b''.join(c + b'\\r\\n' for c in commands))\n"
         "for c in commands: p._getlongresp()\n"
         "e = time.perf_counter() - t\n"
         "p.quit()\n"
         "print(e, count)\n";
}

std::string ImaplibBulk(int port) {
  return "import imaplib, time\n"
         "m = imaplib.IMAP4('127.0.0.1', " + std::to_string(port) + ")\n"
         "m.login('" + kUser + "', '" + kPassword + "')\n"
         "t = time.perf_counter()\n"
         "typ, data = m.select('INBOX')\n"
         "count = int(data[0])\n"
         "typ, items = m.fetch('1:*', '(UID FLAGS RFC822.SIZE INTERNALDATE "
         "BODY.PEEK[HEADER.FIELDS (FROM TO SUBJECT DATE MESSAGE-ID CONTENT-TYPE)])')\n"
         "e = time.perf_counter() - t\n"
         "fetched = sum(1 for i in items if isinstance(i, tuple))\n"
         "m.logout()\n"
         "print(e, fetched)\n";
}

void Note(const std::string& tool, double seconds) {
  if (seconds > 0) g_seconds[tool].push_back(seconds);
  printf("  %-22s %s\n", tool.c_str(), seconds > 0 ? (std::to_string(seconds) + " s").c_str() : "failed");
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int delay_ms = 20, rounds = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--messages=", 11) == 0) g_messages = std::atoi(argv[i] + 11);
    if (std::strncmp(argv[i], "--delay_ms=", 11) == 0) delay_ms = std::atoi(argv[i] + 11);
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
  }
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;
  g_harness = &harness;
  corvane::Timeout = 120;
  corvane::CopyText(corvane::IMAP_Inbox, "\"INBOX\"");

  corvane_test::DovecotServer dovecot;
  {
    std::vector<corvane_test::SeedMessage> mailbox;
    for (int i = 0; i < g_messages; ++i) {
      mailbox.push_back(corvane_test::MakeMessage("INBOX", "far-" + std::to_string(i), "Far away #" + std::to_string(i),
                                                  "", corvane_test::FillerBody(400 + (i * 37) % 3000, i)));
    }
    dovecot.AddUser(kUser, kPassword, mailbox);
  }
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }
  corvane_bench::DelayProxy pop3(dovecot.pop3_port(), std::chrono::milliseconds(delay_ms));
  corvane_bench::DelayProxy imap(dovecot.imap_port(), std::chrono::milliseconds(delay_ms));
  if (!pop3.Start() || !imap.Start()) {
    fprintf(stderr, "the delay proxy could not listen\n");
    return 1;
  }
  corvane_bench::AddAccount("Far POP3", corvane::kMailboxPop3, pop3.port(), kUser, kPassword);
  corvane_bench::AddAccount("Far IMAP4", corvane::kMailboxImap4, imap.port(), kUser, kPassword);

  printf("Listing %d messages through a %d ms round trip:\n", g_messages, 2 * delay_ms);
  for (int round = 0; round < rounds; ++round) {
    Note("poplib pipelined", PythonListing(PoplibPipelined(pop3.port())));
    Note("corvane POP3", CorvaneListing({"Far POP3"}));
    Note("imaplib FETCH 1:*", PythonListing(ImaplibBulk(imap.port())));
    Note("corvane IMAP4", CorvaneListing({"Far IMAP4", "INBOX"}));
  }
  auto median = [](const char* tool) { return corvane_bench::Median(g_seconds[tool]); };
  printf("\nMedians, seconds:\n");
  printf("  POP3   corvane %8.2f   poplib pipelined  %8.2f   corvane / poplib  = %.1f\n", median("corvane POP3"),
         median("poplib pipelined"), median("poplib pipelined") > 0 ? median("corvane POP3") / median("poplib pipelined") : 0);
  printf("  IMAP4  corvane %8.2f   imaplib FETCH 1:* %8.2f   corvane / imaplib = %.1f\n", median("corvane IMAP4"),
         median("imaplib FETCH 1:*"),
         median("imaplib FETCH 1:*") > 0 ? median("corvane IMAP4") / median("imaplib FETCH 1:*") : 0);
  printf("(goal: each corvane listing under 1 s)\n");
  imap.Stop();
  pop3.Stop();
  return 0;
}
