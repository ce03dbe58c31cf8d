// Downloading a 50 MB message from a real Dovecot over POP3: the session's MailClient
// against curl and python3's poplib in the same run. Each iteration is one whole
// conversation (connect, login, RETR, QUIT), timed from connecting to the end, so all
// three are measured over the same span, and the runs of the tools take turns. At the
// end the median throughputs, their ratios and the peak memory of each are printed.
//
//   pop3_download_bench [--message_mb=50] [benchmark flags]
#include <stdio.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_rounds.h"
#include "plugin/net/mail_client.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace {

using Clock = std::chrono::steady_clock;

corvane_test::DovecotServer* server = nullptr;
size_t message_bytes = 0;  // the stored message, which is what every tool must bring
std::map<std::string, std::vector<double>> seconds;  // by tool, each run
std::map<std::string, long> peak_kb;                 // by tool

long MaxRssKb(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss;
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:").
long StatusKb(const char* field) {
  FILE* status = fopen("/proc/self/status", "r");
  long kb = 0;
  char line[256];
  while (status != nullptr && fgets(line, sizeof(line), status) != nullptr) {
    if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::strtol(line + std::strlen(field), nullptr, 10);
  }
  if (status != nullptr) fclose(status);
  return kb;
}

// Starts the peak resident size (VmHWM) afresh from the present size.
void ResetPeak() {
  FILE* clear = fopen("/proc/self/clear_refs", "w");
  if (clear == nullptr) return;
  fputs("5", clear);
  fclose(clear);
}

void Report(benchmark::State& state, const std::string& tool, double run_seconds, size_t bytes) {
  if (bytes < message_bytes) {
    state.SkipWithError((tool + " brought " + std::to_string(bytes) + " bytes").c_str());
    return;
  }
  state.SetIterationTime(run_seconds);
  seconds[tool].push_back(run_seconds);
}

void BM_MailClient(benchmark::State& state) {
  const int flags = state.range(0) != 0 ? 0 : corvane::kRetrieveSilent;
  const std::string tool = flags == 0 ? "MailClient with progress window" : "MailClient";
  for (auto _ : state) {
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    Clock::time_point start = Clock::now();
    size_t bytes = 0;
    {
      corvane::MailClient client(0, "", 0);
      if (client.Login("127.0.0.1", "big", "pw", server->pop3_port()) == 1 && client.Retrieve(1, flags) == 1) {
        // The reply as received holds every byte of the message (dot-stuffed).
        bytes = client.MessageLength();
      }
      (void)client.Quit();  // the figure is taken; how the session ends does not matter
    }
    Report(state, tool, std::chrono::duration<double>(Clock::now() - start).count(), bytes);
    peak_kb[tool] = std::max(peak_kb[tool], StatusKb("VmHWM:") - before);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message_bytes));
}
BENCHMARK(BM_MailClient)->ArgName("progress")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

// Each run of the command prints "seconds bytes" of one whole download.
void RunTool(benchmark::State& state, const std::string& tool, const std::string& command) {
  for (auto _ : state) {
    double run_seconds = 0;
    unsigned long long bytes = 0;
    sscanf(corvane_bench::CommandOutput(command).c_str(), "%lf %llu", &run_seconds, &bytes);
    Report(state, tool, run_seconds, bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message_bytes));
}

void BM_Curl(benchmark::State& state) {
  const std::string command = "curl -s -o /dev/null -w '%{time_total} %{size_download}' --user big:pw pop3://127.0.0.1:" +
                              std::to_string(server->pop3_port()) + "/1";
  RunTool(state, "curl", command);
}
BENCHMARK(BM_Curl)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

void BM_Poplib(benchmark::State& state) {
  const std::string command =
      "/usr/bin/python3 -c '\n"
      "import poplib, time\n"
      "start = time.perf_counter()\n"
      "p = poplib.POP3(\"127.0.0.1\", " + std::to_string(server->pop3_port()) + ")\n"
      "p.user(\"big\"); p.pass_(\"pw\")\n"
      "response, lines, octets = p.retr(1)\n"
      "p.quit()\n"
      "print(time.perf_counter() - start, octets)\n'";
  RunTool(state, "python3 poplib", command);
}
BENCHMARK(BM_Poplib)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 50;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--message_mb=", 13) == 0) megabytes = std::strtoul(argv[i] + 13, nullptr, 10);
  }
  // The machine is noisy: the runs of the tools take turns, so that a busy spell does
  // not fall on one tool alone.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int arg_count = static_cast<int>(args.size());
  benchmark::Initialize(&arg_count, args.data());
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;  // the host the session's windows and texts need
  corvane::Timeout = 60;

  corvane_test::DovecotServer dovecot;
  {
    corvane_test::SeedMessage big = corvane_test::MakeMessage(
        "INBOX", "bench-big", "Fifty megabytes", "", corvane_test::FillerBody(megabytes << 20, 50));
    message_bytes = big.content.size();
    dovecot.AddUser("big", "pw", {big});
  }  // the generated text is gone before anything is measured
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }
  server = &dovecot;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto throughput = [](const std::string& tool) {
    double median = corvane_bench::Median(seconds[tool]);
    return median > 0 ? message_bytes / median / 1e6 : 0.0;
  };
  printf("\nMessage: %zu bytes. Median throughput (MB/s, 10^6 bytes):\n", message_bytes);
  for (const char* tool : {"MailClient", "MailClient with progress window", "curl", "python3 poplib"}) {
    printf("  %-32s %8.1f\n", tool, throughput(tool));
  }
  const double mine = throughput("MailClient");
  if (throughput("curl") > 0) printf("MailClient / curl:           %.2f\n", mine / throughput("curl"));
  if (throughput("python3 poplib") > 0) printf("MailClient / python3 poplib: %.2f\n", mine / throughput("python3 poplib"));
  for (const char* tool : {"MailClient", "MailClient with progress window"}) {
    printf("Peak memory added by %s: %.1f MB (%.2f x the message)\n", tool, peak_kb[tool] / 1024.0,
           peak_kb[tool] * 1024.0 / message_bytes);
  }
  printf("Peak memory of the largest curl or python3 run: %.1f MB\n", MaxRssKb(RUSAGE_CHILDREN) / 1024.0);
  return 0;
}
