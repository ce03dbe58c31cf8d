// Downloading one 50 MB message over IMAP4 from a real Dovecot: the session's
// FetchMessage beside curl's IMAP fetch and python3's imaplib, in the same run, taking
// turns so that a busy moment of the machine hits all of them. Each iteration is a new
// session timed from connecting until the whole message is in hand (as curl's own
// time_total counts; the LOGOUT after it is left out for all three, and so is process
// start-up for the other two). At the end the median throughputs, their ratios and the
// session's peak memory are printed.
//
// Run: build/bench/imap_fetch_bench   (starts its own Dovecot; needs curl and python3)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_rounds.h"
#include "plugin/net/imap.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace {

constexpr size_t kMessageBytes = size_t{50} << 20;
const char* const kUser = "bench";
const char* const kPassword = "secret";

int g_port = 0;
std::string g_content;  // the stored message, byte for byte
corvane_test::PluginHarness* g_harness = nullptr;

// Seconds of every iteration, by tool; peak memory above the start, in bytes.
std::map<std::string, std::vector<double>> g_seconds;
long g_peak_bytes = 0;

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return atol(line.c_str() + length + 1);
  }
  return 0;
}

// Starts a new peak-memory measurement from the memory in use now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Record(benchmark::State& state, const std::string& tool, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[tool].push_back(seconds);
}

void CountBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(g_content.size()));
}

void RunCorvane(benchmark::State& state, const char* progress_title, const std::string& tool) {
  for (auto _ : state) {
    g_harness->ui.Clear();
    ResetPeak();
    const long before = StatusKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    {
      corvane::IMAP session(false, "", 0);
      if (session.Connect("127.0.0.1", g_port) != 0 || session.Login(kUser, kPassword) != 0 ||
          session.Select("INBOX") != 0) {
        state.SkipWithError(session.LastError());
        break;
      }
      const char* data =
          session.FetchMessage(1, static_cast<int>(g_content.size()), progress_title);
      if (data == nullptr || session.Partial != 0 ||
          static_cast<size_t>(session.DataLength) != g_content.size() ||
          memcmp(data, g_content.data(), g_content.size()) != 0) {
        state.SkipWithError("the message came wrong");
        break;
      }
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (void)session.Logout();  // the figure is taken; how the session ends does not matter
    }
    g_peak_bytes = std::max(g_peak_bytes, (StatusKilobytes("VmHWM:") - before) * 1024);
    Record(state, tool, seconds);
  }
  CountBytes(state);
}

void BM_CorvaneFetchMessage(benchmark::State& state) { RunCorvane(state, nullptr, "corvane"); }

// As the panel calls it: with a progress window drawn by the (headless) host.
void BM_CorvaneFetchMessageWithProgress(benchmark::State& state) {
  RunCorvane(state, "message 1", "corvane with progress");
}

// Each tool prints "seconds bytes" for one whole session.
void RunTool(benchmark::State& state, const std::string& tool, const std::string& command) {
  for (auto _ : state) {
    double seconds = 0;
    unsigned long long bytes = 0;
    if (sscanf(corvane_bench::CommandOutput(command).c_str(), "%lf %llu", &seconds, &bytes) != 2 ||
        bytes != g_content.size()) {
      state.SkipWithError(("no or a wrong download from " + tool).c_str());
      break;
    }
    Record(state, tool, seconds);
  }
  CountBytes(state);
}

void BM_CurlImapFetch(benchmark::State& state) {
  RunTool(state, "curl",
          "curl -s -o /dev/null -w '%{time_total} %{size_download}' 'imap://" +
              std::string(kUser) + ":" + kPassword + "@127.0.0.1:" + std::to_string(g_port) +
              "/INBOX;UID=1'");
}

void BM_PythonImaplib(benchmark::State& state) {
  const std::string script =
      "import imaplib, time\n"
      "t = time.perf_counter()\n"
      "m = imaplib.IMAP4('127.0.0.1', " + std::to_string(g_port) + ")\n"
      "m.login('" + kUser + "', '" + kPassword + "')\n"
      "m.select('INBOX')\n"
      "typ, data = m.fetch('1', '(BODY[])')\n"
      "e = time.perf_counter() - t\n"
      "m.logout()\n"
      "print(e, len(data[0][1]))\n";
  RunTool(state, "imaplib", "/usr/bin/python3 -c \"" + script + "\"");
}

double MedianThroughput(const std::string& tool) {
  const double median = corvane_bench::Median(g_seconds[tool]);
  return median > 0 ? static_cast<double>(g_content.size()) / median / 1e6 : 0;
}

void PrintSummary() {
  const double corvane = MedianThroughput("corvane");
  const double progress = MedianThroughput("corvane with progress");
  const double curl = MedianThroughput("curl");
  const double imaplib = MedianThroughput("imaplib");
  printf("\nMedian throughput of a %zu-byte message, MB/s:\n", g_content.size());
  printf("  corvane FetchMessage           %8.1f\n", corvane);
  printf("  corvane with progress window   %8.1f\n", progress);
  printf("  curl IMAP fetch                %8.1f\n", curl);
  printf("  python3 imaplib                %8.1f\n", imaplib);
  if (curl > 0 && imaplib > 0) {
    printf("Ratios: corvane / imaplib = %.2f (target >= 1), corvane / curl = %.2f (target >= 0.5)\n",
           corvane / imaplib, corvane / curl);
  }
  printf("Peak memory of a session above its start: %.1f MB = %.2f x the message (target < 3)\n",
         g_peak_bytes / 1e6, static_cast<double>(g_peak_bytes) / g_content.size());
}

}  // namespace

int main(int argc, char** argv) {
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;  // host services: texts and status windows
  g_harness = &harness;
  corvane_test::DovecotServer dovecot;
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }
  const corvane_test::SeedMessage message = corvane_test::MakeMessage(
      "INBOX", "bench-50mb", "Fifty megabytes", "", corvane_test::FillerBody(kMessageBytes, 50));
  g_content = message.content;
  dovecot.AddUser(kUser, kPassword, {message});
  g_port = dovecot.imap_port();

  // Five rounds of two downloads by each.
  corvane_bench::RegisterRounds({{"BM_CorvaneFetchMessage", BM_CorvaneFetchMessage},
                                 {"BM_CurlImapFetch", BM_CurlImapFetch},
                                 {"BM_PythonImaplib", BM_PythonImaplib},
                                 {"BM_CorvaneFetchMessageWithProgress", BM_CorvaneFetchMessageWithProgress}},
                                5, 2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
