// Sending a 10 MB text file through SMTP to the real sink (aiosmtpd): the file copied
// into the plugin's panel as a user does it (PutFiles, the send options answered),
// beside curl and python3's smtplib sending the same file to the same sink, in the same
// run, taking turns. Each send runs in a process of its own, so that the peak resident
// memory of each compares; Corvane's is given above what its process had at the start.
// The benchmark asserts nothing; it prints the medians and the ratios of this run.
//
// Run: build/bench/smtp_send_bench [--file_mb=10] [--rounds=3]   (starts its own sink)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_rounds.h"
#include "bench/child_run.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/outgoing_mail.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"
#include "tests/support/seed_messages.h"

namespace {

// Items of the send options dialog for one file.
constexpr int kTo = 2, kSubject = 5, kTargetSame = 19, kSend = 22;
const char* const kRecipient = "ann@example.org";

struct Figures {
  std::vector<double> seconds;
  long peak_kb = 0;
};
std::map<std::string, Figures> g_figures;

void Note(const std::string& tool, const corvane_bench::ChildRun& run, long base_kb = 0) {
  double seconds = 0;
  if (!run.ok || sscanf(run.output.c_str(), "%lf", &seconds) != 1 || seconds <= 0) {
    printf("  %-10s failed: %s\n", tool.c_str(), run.output.c_str());
    return;
  }
  Figures& figures = g_figures[tool];
  figures.seconds.push_back(seconds);
  figures.peak_kb = std::max(figures.peak_kb, run.peak_kb - base_kb);
  printf("  %-10s %7.3f s, peak %7.1f MB\n", tool.c_str(), seconds, (run.peak_kb - base_kb) / 1024.0);
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 10;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file_mb=", 10) == 0) megabytes = std::strtoul(argv[i] + 10, nullptr, 10);
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
  }
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;
  corvane::Timeout = 120;
  corvane_test::SmtpSink sink("sender", "sink pass");
  if (!sink.Start()) {
    fprintf(stderr, "the SMTP sink did not start: %s\n", sink.error().c_str());
    return 1;
  }
  corvane_test::SendingAccount account;
  account.smtp_port = sink.port();
  corvane_test::AddSendingAccount(account);

  // A text file of lines as a person writes them, some starting with a dot.
  const std::string file = harness.dir.File("report.txt");
  {
    std::ofstream out(file, std::ios::binary);
    out << corvane_test::FillerBody(megabytes << 20, 10);
  }
  const std::string port = std::to_string(sink.port());
  const std::string curl = "curl -s -o /dev/null -w '%{time_total}' --crlf --url smtp://127.0.0.1:" + port +
                           " --mail-from sender@corvane.test --mail-rcpt " + kRecipient + " --upload-file " + file;
  const std::string smtplib = "/usr/bin/python3 -c \"\n"
                              "import smtplib, time\n"
                              "data = open('" + file + "', 'rb').read()\n"
                              "t = time.perf_counter()\n"
                              "s = smtplib.SMTP('127.0.0.1', " + port + ", local_hostname='bench')\n"
                              "s.sendmail('sender@corvane.test', ['" + kRecipient + "'], data)\n"
                              "e = time.perf_counter() - t\n"
                              "s.quit()\n"
                              "print(e)\n\"";

  harness.host.panel().Open();
  const long base_kb = corvane_bench::PeakOfNothing();
  printf("Sending a %zu MB file (a process of nothing peaks at %.1f MB):\n", megabytes, base_kb / 1024.0);
  for (int round = 0; round < rounds; ++round) {
    Note("corvane", corvane_bench::RunInChild([&]() -> std::string {
      harness.ui.AnswerDialog([](FarDialogItem* items, int count) {
        host::SetItemText(items, kTo, kRecipient);
        host::SetItemText(items, kSubject, "Report");
        host::SelectRadio(items, count, kTargetSame);
        return kSend;
      });
      PluginPanelItem item{};
      item.FindData.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
      item.FindData.nFileSizeLow = static_cast<uint32_t>(megabytes << 20);
      corvane::CopyText(item.FindData.cFileName, file.c_str());
      item.Flags = PPIF_SELECTED;
      std::vector<PluginPanelItem> items{item};
      const auto start = std::chrono::steady_clock::now();
      const int result = harness.host.panel().PutFiles(items);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Sent means the plugin took the file off the selection.
      return result == 1 && !(items[0].Flags & PPIF_SELECTED) ? std::to_string(seconds) : std::string();
    }), base_kb);
    Note("curl", corvane_bench::RunCommand(curl));
    Note("smtplib", corvane_bench::RunCommand(smtplib));
  }
  size_t stored = 0;
  for (const corvane_test::SinkMessage& message : sink.Received()) stored += message.content.size() >= (megabytes << 20);
  harness.host.panel().Close();

  auto median = [](const char* tool) { return corvane_bench::Median(g_figures[tool].seconds); };
  printf("\nMedians: corvane %.3f s, curl %.3f s, smtplib %.3f s (%zu whole messages stored)\n", median("corvane"),
         median("curl"), median("smtplib"), stored);
  if (median("corvane") > 0 && median("curl") > 0) {
    printf("Speed: corvane / curl = %.2f, corvane / smtplib = %.2f (goal: at least 0.8 x curl)\n",
           median("curl") / median("corvane"), median("smtplib") / median("corvane"));
  }
  printf("Peak resident: corvane %.1f MB above its start; curl %.1f MB; smtplib %.1f MB (whole processes)\n",
         g_figures["corvane"].peak_kb / 1024.0, g_figures["curl"].peak_kb / 1024.0,
         g_figures["smtplib"].peak_kb / 1024.0);
  return 0;
}
