// Downloading a 50 MB message over POP3 with TLS from the first byte (a real Dovecot
// with a test CA's certificate): the session's MailClient beside curl, both on the
// cipher the session negotiated, in one run. The runs take turns; each is a whole
// conversation (connect, handshake, login, RETR, QUIT). Prints the median throughputs
// and their ratio.
//
//   tls_download_bench [--message_mb=50] [--rounds=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_rounds.h"
#include "plugin/net/mail_client.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"
#include "tests/support/test_certificates.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 50;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--message_mb=", 13) == 0) megabytes = std::strtoul(argv[i] + 13, nullptr, 10);
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
  }
  corvane_test::UsePrivateLockFolder();
  corvane_test::PluginHarness harness;
  corvane::Timeout = 60;
  corvane_test::TestCertificates certificates;
  if (!certificates.Make()) {
    fprintf(stderr, "%s\n", certificates.error().c_str());
    return 1;
  }
  corvane_test::DovecotServer dovecot;
  dovecot.UseTls(certificates.server().certificate, certificates.server().key);
  size_t message_bytes = 0;
  {
    corvane_test::SeedMessage big = corvane_test::MakeMessage(
        "INBOX", "bench-big", "Fifty megabytes", "", corvane_test::FillerBody(megabytes << 20, 50));
    message_bytes = big.content.size();
    dovecot.AddUser("big", "pw", {big});
  }
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }

  std::string cipher;
  std::string version;
  std::vector<double> ours;
  std::vector<double> curl;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    size_t bytes = 0;
    {
      corvane::MailClient client(0, "", 0);
      client.Socket.Tls.Mode = corvane::kSecurityTls;
      corvane::CopyText(client.Socket.Tls.HostName, "127.0.0.1");
      corvane::CopyText(client.Socket.Tls.ExtraCaFile, certificates.ca().c_str());
      if (client.Login("127.0.0.1", "big", "pw", dovecot.pop3s_port()) == 1 &&
          client.Retrieve(1, corvane::kRetrieveSilent) == 1) {
        bytes = client.MessageLength();
        const std::string description = client.Socket.TlsDescription();
        version = description.substr(0, description.find(' '));
        cipher = description.substr(description.find(' ') + 1);
      }
      (void)client.Quit();  // the figure is taken; how the session ends does not matter
    }
    if (bytes >= message_bytes) ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (cipher.empty()) continue;
    // curl on the same protocol version and cipher.
    const bool tls13 = version == "TLSv1.3";
    const std::string command = "curl -s -o /dev/null -w '%{time_total} %{size_download}' --cacert " +
                                certificates.ca() + (tls13 ? " --tlsv1.3 --tls13-ciphers " : " --tlsv1.2 --ciphers ") +
                                cipher + " --user big:pw pop3s://127.0.0.1:" + std::to_string(dovecot.pop3s_port()) +
                                "/1";
    double seconds = 0;
    unsigned long long got = 0;
    sscanf(corvane_bench::CommandOutput(command).c_str(), "%lf %llu", &seconds, &got);
    if (got >= message_bytes) curl.push_back(seconds);
  }
  auto throughput = [&](const std::vector<double>& runs) {
    const double median = corvane_bench::Median(runs);
    return median > 0 ? message_bytes / median / 1e6 : 0.0;
  };
  printf("Message: %zu bytes over %s %s, %d rounds. Median throughput (MB/s, 10^6 bytes):\n", message_bytes,
         version.c_str(), cipher.c_str(), rounds);
  printf("  %-12s %8.1f (%zu good runs)\n", "MailClient", throughput(ours), ours.size());
  printf("  %-12s %8.1f (%zu good runs)\n", "curl", throughput(curl), curl.size());
  if (throughput(curl) > 0) printf("MailClient / curl: %.2f (goal: at least 0.8)\n", throughput(ours) / throughput(curl));
  return 0;
}
