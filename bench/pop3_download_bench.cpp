// Downloading one large message (500 MB unless asked otherwise) from a real Dovecot
// over POP3: Corvane copying it out of its panel (the plugin's entry points, as the
// host calls them) beside curl and python3's poplib, in the same run, taking turns.
// Each download runs in a process of its own, timed from connecting until the whole
// message is in hand, and its peak resident memory is taken from the process's
// rusage: Corvane's above what its process had at the start, the tools' whole.
// Corvane and curl both write the message into a file; poplib keeps it in memory.
// Corvane's copy is done once its file is written, and flushed to disk behind it;
// "corvane + flush" is timed until that flush has ended, "curl + fsync" curl's download
// until its file is flushed as well.
//
//   pop3_download_bench [--message_mb=500] [--rounds=3]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench/bench_accounts.h"
#include "bench/panel_download.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

int main(int argc, char** argv) {
  size_t megabytes = 500;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--message_mb=", 13) == 0) megabytes = std::strtoul(argv[i] + 13, nullptr, 10);
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
  }
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;
  corvane::Timeout = 120;

  corvane_test::DovecotServer dovecot;
  size_t message_bytes = 0;
  {
    corvane_test::SeedMessage big = corvane_test::MakeMessage("INBOX", "bench-big", "A large message", "",
                                                              corvane_test::FillerBody(megabytes << 20, 50));
    message_bytes = big.content.size();
    dovecot.AddUser("big", "pw", {big});
  }  // the generated text is gone before anything is measured
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }
  corvane_bench::AddAccount("Big POP3", corvane::kMailboxPop3, dovecot.pop3_port(), "big", "pw");
  const std::string folder = harness.dir.File("downloads");
  const std::string port = std::to_string(dovecot.pop3_port());
  const std::string curl = "curl -s -o " + folder + "/curl.eml -w '%{time_total} %{size_download}' --user big:pw "
                           "pop3://127.0.0.1:" + port + "/1";
  const std::string poplib =
      "/usr/bin/python3 -c '\n"
      "import poplib, time\n"
      "start = time.perf_counter()\n"
      "p = poplib.POP3(\"127.0.0.1\", " + port + ")\n"
      "p.user(\"big\"); p.pass_(\"pw\")\n"
      "response, lines, octets = p.retr(1)\n"
      "e = time.perf_counter() - start\n"
      "p.quit()\n"
      "print(e, octets)\n'";

  std::map<std::string, corvane_bench::ToolFigures> figures;
  const long base_kb = corvane_bench::PeakOfNothing();
  printf("POP3 download of %zu bytes, %d rounds:\n", message_bytes, rounds);
  for (int round = 0; round < rounds; ++round) {
    const corvane_bench::ChildRun ours = corvane_bench::DownloadThroughPanel(harness, {"Big POP3"}, folder);
    corvane_bench::NoteDownload(figures, "corvane", ours, message_bytes, base_kb);
    corvane_bench::NoteDownload(figures, "corvane + flush", corvane_bench::OnDisk(ours), message_bytes, base_kb);
    corvane_bench::EmptyFolder(folder);
    corvane_bench::NoteDownload(figures, "curl", corvane_bench::RunCommand(curl), message_bytes);
    corvane_bench::EmptyFolder(folder);
    corvane_bench::NoteDownload(figures, "curl + fsync",
                                corvane_bench::RunCommand(corvane_bench::FlushedAfter(curl, folder + "/curl.eml")),
                                message_bytes);
    corvane_bench::EmptyFolder(folder);
    // poplib counts the octets of the lines without their line ends.
    corvane_bench::NoteDownload(figures, "python3 poplib", corvane_bench::RunCommand(poplib), message_bytes * 9 / 10);
  }
  corvane_bench::EmptyFolder(folder);
  corvane_bench::PrintDownloadSummary(figures, {"corvane", "corvane + flush", "curl", "curl + fsync", "python3 poplib"},
                                      message_bytes);
  corvane_bench::PrintSpeedRatio(figures, "corvane + flush", "curl + fsync");
  return 0;
}
