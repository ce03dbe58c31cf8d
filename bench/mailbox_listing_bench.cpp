// Listing a mailbox of 10,000 messages of a real Dovecot through the panel's GetFindData
// (the headless host, as the panel tests drive it), POP3 and IMAP4, beside python3's
// poplib and imaplib sending, in the same run, the commands a client sends that waits
// for each answer before the next command, one message at a time:
//   POP3:  STAT, LIST, then TOP n 0 for every message;
//   IMAP4: NOOP, STATUS (MESSAGES), then FETCH n RFC822.SIZE, FETCH n RFC822.HEADER and
//          FETCH n UID for every message.
// Each iteration lists the whole mailbox once on a session that is logged in already
// (Corvane's message cache is cleared first, so every listing asks the server). The
// tools take turns, so that a busy moment of the machine hits all of them. At the end
// the median time per message of each is printed, with the ratios.
//
// Run: build/bench/mailbox_listing_bench [--messages=10000] [--rounds=3] [--listings=1]
// (starts its own Dovecot; needs python3). The goal: each ratio at most 0.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_accounts.h"
#include "bench/bench_rounds.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace {

int g_messages = 10000;
const char* const kUser = "lister";
const char* const kPassword = "secret";

corvane_test::DovecotServer* g_dovecot = nullptr;
corvane_test::PluginHarness* g_harness = nullptr;

// Seconds per listing, by tool.
std::map<std::string, std::vector<double>> g_seconds;

// Messages as a mailbox holds them: senders, dates and subjects of every kind the
// columns decode (plain, koi8-r and Windows-1251 encoded words), a few header lines
// more, bodies of a few lines.
std::vector<corvane_test::SeedMessage> MailboxOf(int count) {
  const char* const subjects[] = {
      "Weekly report", "=?koi8-r?B?8NLJ18XULCDT18XU?=", "Re: lunch on Friday?",
      "=?windows-1251?Q?=CE=F2=F7=E5=F2_=E7=E0_=EC=E0=F0=F2?=", "[list] a question about filters"};
  std::vector<corvane_test::SeedMessage> messages;
  for (int i = 0; i < count; ++i) {
    std::string extra = "Received: from relay.example.org (relay.example.org [192.0.2." + std::to_string(i % 250) +
                        "])\r\n\tby mx.corvane.test with ESMTP id " + std::to_string(100000 + i) +
                        "\r\n\tfor <reader@corvane.test>; Mon, 2 Mar 2026 10:15:00 +0300\r\n"
                        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=koi8-r\r\n"
                        "X-Mailer: bench " + std::to_string(i) + "\r\n";
    messages.push_back(corvane_test::MakeMessage("INBOX", "list-" + std::to_string(i),
                                                 std::string(subjects[i % 5]) + " #" + std::to_string(i), extra,
                                                 corvane_test::FillerBody(400 + (i * 37) % 3000, i)));
  }
  return messages;
}

void Record(benchmark::State& state, const std::string& tool, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[tool].push_back(seconds);
}

// The panel stands in the mailbox; each iteration is one GetFindData asking the server.
void RunCorvane(benchmark::State& state, const std::vector<std::string>& path, const std::string& tool) {
  host::PluginPanel& panel = g_harness->host.panel();
  bool entered = panel.Open();
  for (const std::string& level : path) entered = entered && panel.SetDirectory(level) == TRUE;
  if (!entered || panel.item_count() < g_messages) {
    state.SkipWithError(("cannot enter " + path.back()).c_str());
    panel.Close();
    return;
  }
  auto* corvane_panel = static_cast<corvane::Corvane*>(panel.handle());
  for (auto _ : state) {
    g_harness->ui.Clear();
    corvane_panel->ClearCache();
    const auto start = std::chrono::steady_clock::now();
    const bool read = panel.Read();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // ".." and the messages, each with its subject decoded.
    if (!read || panel.item_count() != g_messages + 1 || panel.column(g_messages, 2).find('#') == std::string::npos) {
      state.SkipWithError("the listing came wrong");
      break;
    }
    Record(state, tool, seconds);
  }
  panel.Close();
}

void BM_CorvanePop3Listing(benchmark::State& state) { RunCorvane(state, {"Bench POP3"}, "corvane pop3"); }
// The IMAP4 panel lists the account's folders first; the messages are one level down.
void BM_CorvaneImapListing(benchmark::State& state) { RunCorvane(state, {"Bench IMAP4", "INBOX"}, "corvane imap4"); }

// The script logs in, lists once untimed (as Corvane's first listing on entering),
// then prints "seconds count" of as many timed listings as the iterations ask.
void RunPython(benchmark::State& state, const std::string& tool, const std::string& script) {
  const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + std::to_string(state.max_iterations);
  const std::vector<double> runs =
      corvane_bench::SecondsOfCountedRuns(corvane_bench::CommandOutput(command), g_messages);
  size_t next = 0;
  for (auto _ : state) {
    if (next >= runs.size()) {
      state.SkipWithError(("no or a wrong listing from " + tool).c_str());
      break;
    }
    Record(state, tool, runs[next++]);
  }
}

void BM_Poplib(benchmark::State& state) {
  RunPython(state, "poplib",
            "import poplib, sys, time\n"
            "p = poplib.POP3('127.0.0.1', " + std::to_string(g_dovecot->pop3_port()) + ")\n"
            "p.user('" + kUser + "'); p.pass_('" + kPassword + "')\n"
            "def listing():\n"
            "    count = p.stat()[0]\n"
            "    p.list()\n"
            "    for n in range(1, count + 1): p.top(n, 0)\n"
            "    return count\n"
            "listing()\n"
            "for i in range(int(sys.argv[1])):\n"
            "    t = time.perf_counter(); count = listing(); e = time.perf_counter() - t\n"
            "    print(e, count)\n"
            "p.quit()\n");
}

void BM_Imaplib(benchmark::State& state) {
  RunPython(state, "imaplib",
            "import imaplib, sys, time\n"
            "m = imaplib.IMAP4('127.0.0.1', " + std::to_string(g_dovecot->imap_port()) + ")\n"
            "m.login('" + kUser + "', '" + kPassword + "')\n"
            "m.select('INBOX')\n"
            "def listing():\n"
            "    m.noop()\n"
            "    status = m.status('INBOX', '(MESSAGES)')[1][0].decode()\n"
            "    count = int(status.split('MESSAGES')[1].strip(' )'))\n"
            "    for n in range(1, count + 1):\n"
            "        m.fetch(str(n), 'RFC822.SIZE'); m.fetch(str(n), 'RFC822.HEADER'); m.fetch(str(n), 'UID')\n"
            "    return count\n"
            "listing()\n"
            "for i in range(int(sys.argv[1])):\n"
            "    t = time.perf_counter(); count = listing(); e = time.perf_counter() - t\n"
            "    print(e, count)\n"
            "m.logout()\n");
}

double MedianMicrosecondsPerMessage(const std::string& tool) {
  return corvane_bench::Median(g_seconds[tool]) / g_messages * 1e6;
}

// The median of the ratios of each round's listings: ours over the peer's.
double MedianRatio(const std::string& ours, const std::string& peer) {
  std::vector<double> ratios;
  const std::vector<double>& a = g_seconds[ours];
  const std::vector<double>& b = g_seconds[peer];
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  }
  return corvane_bench::Median(ratios);
}

void PrintSummary() {
  const double pop3 = MedianMicrosecondsPerMessage("corvane pop3");
  const double poplib = MedianMicrosecondsPerMessage("poplib");
  const double imap = MedianMicrosecondsPerMessage("corvane imap4");
  const double imaplib = MedianMicrosecondsPerMessage("imaplib");
  printf("\nListing %d messages, median time per message (microseconds):\n", g_messages);
  printf("  POP3   corvane GetFindData %8.1f   python3 poplib  %8.1f   corvane / poplib  = %.2f\n", pop3, poplib,
         poplib > 0 ? pop3 / poplib : 0);
  printf("  IMAP4  corvane GetFindData %8.1f   python3 imaplib %8.1f   corvane / imaplib = %.2f\n", imap, imaplib,
         imaplib > 0 ? imap / imaplib : 0);
  printf("Median of the ratios of each round: POP3 %.2f, IMAP4 %.2f\n", MedianRatio("corvane pop3", "poplib"),
         MedianRatio("corvane imap4", "imaplib"));
  printf("(goal: each ratio at most 0.5)\n");
}

}  // namespace

// Takes --name=value out of the arguments; `fallback` when it is not there.
int TakeOption(int* argc, char** argv, const char* name, int fallback) {
  const size_t length = strlen(name);
  for (int i = 1; i < *argc; ++i) {
    if (strncmp(argv[i], name, length) != 0) continue;
    const int value = atoi(argv[i] + length);
    for (int k = i; k + 1 < *argc; ++k) argv[k] = argv[k + 1];
    --*argc;
    return value;
  }
  return fallback;
}

int main(int argc, char** argv) {
  g_messages = TakeOption(&argc, argv, "--messages=", g_messages);
  const int rounds = TakeOption(&argc, argv, "--rounds=", 3);
  const int listings = TakeOption(&argc, argv, "--listings=", 1);
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;
  g_harness = &harness;
  corvane::Timeout = 60;
  corvane::CopyText(corvane::IMAP_Inbox, "\"INBOX\"");
  corvane_test::DovecotServer dovecot;
  g_dovecot = &dovecot;
  dovecot.AddUser(kUser, kPassword, MailboxOf(g_messages));
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }
  corvane_bench::AddAccount("Bench POP3", corvane::kMailboxPop3, dovecot.pop3_port(), kUser, kPassword);
  corvane_bench::AddAccount("Bench IMAP4", corvane::kMailboxImap4, dovecot.imap_port(), kUser, kPassword);
  // Rounds of a listing (or a few) by each, the tools in turn.
  corvane_bench::RegisterRounds({{"BM_CorvanePop3Listing", BM_CorvanePop3Listing},
                                 {"BM_Poplib", BM_Poplib},
                                 {"BM_CorvaneImapListing", BM_CorvaneImapListing},
                                 {"BM_Imaplib", BM_Imaplib}},
                                rounds, listings);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
