// Downloading one large message (500 MB unless asked otherwise) over IMAP4 from a real
// Dovecot: Corvane copying it out of its panel (the plugin's entry points, as the host
// calls them: into the folder, then GetFiles) beside curl's IMAP fetch and python3's
// imaplib, in the same run, taking turns. Each download runs in a process of its own,
// timed from selecting the folder (Corvane: entering it from the logged-in folder
// list) until the whole message is in hand; its peak resident memory comes from the
// process's rusage: Corvane's above what its process had at the start, the tools'
// whole. Corvane and curl both write the message into a file; imaplib keeps it in
// memory. All three fetch the same bytes and mark the message seen: curl asks for
// BODY[] of the message's unique identifier, imaplib for BODY[], Corvane for the
// header and then the rest of BODY[] after it. Corvane's copy is done once its file is
// written, and flushed to disk behind it; "corvane + flush" is timed until that flush
// has ended, "curl + fsync" curl's download until its file is flushed as well.
//
// Run: build/bench/imap_fetch_bench [--message_mb=500] [--rounds=3]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench/bench_accounts.h"
#include "bench/panel_download.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace {

const char* const kUser = "bench";
const char* const kPassword = "secret";

}  // namespace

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
  corvane::CopyText(corvane::IMAP_Inbox, "\"INBOX\"");

  corvane_test::DovecotServer dovecot;
  size_t message_bytes = 0;
  {
    corvane_test::SeedMessage big = corvane_test::MakeMessage("INBOX", "bench-big", "A large message", "",
                                                              corvane_test::FillerBody(megabytes << 20, 50));
    message_bytes = big.content.size();
    dovecot.AddUser(kUser, kPassword, {big});
  }  // the generated text is gone before anything is measured
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }
  corvane_bench::AddAccount("Big IMAP4", corvane::kMailboxImap4, dovecot.imap_port(), kUser, kPassword);
  const std::string folder = harness.dir.File("downloads");
  const std::string port = std::to_string(dovecot.imap_port());
  // curl's time_total counts its connection and login too.
  const std::string curl = "curl -s -o " + folder + "/curl.eml -w '%{time_total} %{size_download}' 'imap://" +
                           kUser + ":" + kPassword + "@127.0.0.1:" + port + "/INBOX;UID=1'";
  const std::string imaplib = std::string("/usr/bin/python3 -c \"\n") +
                              "import imaplib, time\n"
                              "m = imaplib.IMAP4('127.0.0.1', " + port + ")\n"
                              "m.login('" + kUser + "', '" + kPassword + "')\n"
                              "t = time.perf_counter()\n"
                              "m.select('INBOX')\n"
                              "typ, data = m.fetch('1', '(BODY[])')\n"
                              "e = time.perf_counter() - t\n"
                              "m.logout()\n"
                              "print(e, len(data[0][1]))\n\"";

  std::map<std::string, corvane_bench::ToolFigures> figures;
  const long base_kb = corvane_bench::PeakOfNothing();
  // Dovecot reads a new message whole on its first access (its size, for the listing):
  // one download before the rounds, not counted, so that no tool is charged for it.
  corvane_bench::DownloadThroughPanel(harness, {"Big IMAP4", "INBOX"}, folder);
  corvane_bench::EmptyFolder(folder);
  printf("IMAP4 download of %zu bytes, %d rounds:\n", message_bytes, rounds);
  for (int round = 0; round < rounds; ++round) {
    const corvane_bench::ChildRun ours = corvane_bench::DownloadThroughPanel(harness, {"Big IMAP4", "INBOX"}, folder);
    corvane_bench::NoteDownload(figures, "corvane", ours, message_bytes, base_kb);
    corvane_bench::NoteDownload(figures, "corvane + flush", corvane_bench::OnDisk(ours), message_bytes, base_kb);
    corvane_bench::EmptyFolder(folder);
    corvane_bench::NoteDownload(figures, "curl", corvane_bench::RunCommand(curl), message_bytes);
    corvane_bench::EmptyFolder(folder);
    corvane_bench::NoteDownload(figures, "curl + fsync",
                                corvane_bench::RunCommand(corvane_bench::FlushedAfter(curl, folder + "/curl.eml")),
                                message_bytes);
    corvane_bench::EmptyFolder(folder);
    corvane_bench::NoteDownload(figures, "python3 imaplib", corvane_bench::RunCommand(imaplib), message_bytes);
  }
  corvane_bench::EmptyFolder(folder);
  corvane_bench::PrintDownloadSummary(
      figures, {"corvane", "corvane + flush", "curl", "curl + fsync", "python3 imaplib"}, message_bytes);
  corvane_bench::PrintSpeedRatio(figures, "corvane + flush", "curl + fsync");
  return 0;
}
