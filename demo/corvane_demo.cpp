// corvane_demo, the program behind `make demo`: starts the project's own Dovecot and
// SMTP sink on loopback ports, seeds a mailbox with sample mail, writes two demo
// accounts into a throw-away registry and starts the console host on it. Everything
// it started goes when the host ends: normally (F10), by a signal to this program
// (Ctrl+C before the host runs, SIGTERM, a closed terminal) or by a crash of the host.
// The servers and the host are stopped by their PIDs; the temporary folder is removed.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/demo_setup.h"

namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t g_signal = 0;

void NoteSignal(int number) { g_signal = number; }

// Without SA_RESTART, so that a signal interrupts the wait for the host.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

std::string ProgramFolder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? "." : self.parent_path().string();
}

// A folder of its own under $TMPDIR, removed with everything in it when the object goes.
class DemoFolder {
 public:
  DemoFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-demo-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~DemoFolder() { Remove(); }
  void Remove() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs the host on this terminal and waits for it. A stop signal that reaches this
// program is passed on as SIGTERM; a host that does not go within five seconds is
// killed. Gives the host's wait status.
int RunHost(const std::string& program, const std::vector<std::string>& arguments, const std::string& registry,
            const std::string& data_home) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The host never outlives the demo's servers.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(number, SIG_DFL);
    setenv("CORVANE_REGISTRY", registry.c_str(), 1);
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    std::fprintf(stderr, "corvane_demo: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  bool asked = false;
  auto deadline = std::chrono::steady_clock::now();
  for (;;) {
    const pid_t done = waitpid(pid, &status, asked ? WNOHANG : 0);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    if (g_signal != 0 && !asked) {
      kill(pid, SIGTERM);
      asked = true;
      deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    }
    if (asked) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

std::string SubjectOf(const std::string& message) {
  const size_t at = message.find("\r\nSubject: ");
  if (at == std::string::npos) return "(no subject)";
  const size_t start = at + 11;
  return message.substr(start, message.find("\r\n", start) - start);
}

void ReportSink(const corvane_test::SmtpSink& sink) {
  const std::vector<corvane_test::SinkMessage> received = sink.Received();
  if (received.empty()) {
    std::printf("The SMTP sink received no message.\n");
    return;
  }
  std::printf("The SMTP sink received %zu message%s:\n", received.size(), received.size() == 1 ? "" : "s");
  for (const corvane_test::SinkMessage& message : received) {
    std::string to;
    for (const std::string& rcpt : message.rcpt_to) to += (to.empty() ? "" : ", ") + rcpt;
    std::printf("  to %s: %s\n", to.c_str(), SubjectOf(message.content).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::printf("usage: %s\n"
                "Starts a Dovecot (POP3, IMAP4) and an SMTP sink on loopback ports with sample mail,\n"
                "and the console host with two demo mailboxes; F10 quits and stops everything.\n",
                argv[0]);
    return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ? 0 : 2;
  }
  CatchStopSignals();
  const std::string host_program = ProgramFolder() + "/corvane";
  if (access(host_program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "corvane_demo: %s is not built; run 'make demo'.\n", host_program.c_str());
    return 1;
  }
  DemoFolder folder;
  if (folder.path().empty()) {
    std::fprintf(stderr, "corvane_demo: cannot create a temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string registry = folder.path() + "/registry.db";
  const std::string data_home = folder.path() + "/data";
  const std::string files = folder.path() + "/files";

  std::printf("Corvane demo: starting Dovecot and the SMTP sink...\n");
  std::fflush(stdout);
  auto demo = std::make_unique<corvane_test::DemoSetup>();
  if (!demo->StartServers() || !demo->WriteSettings(registry, data_home)) {
    std::fprintf(stderr, "corvane_demo: %s\n", demo->error().c_str());
    return 1;
  }
  corvane_test::DemoSetup::MakeFilesFolder(files);
  const int pop3_port = demo->dovecot().pop3_port();
  const int imap_port = demo->dovecot().imaps_port();
  const int smtp_port = demo->sink().port();
  std::printf("Dovecot: POP3 with STARTTLS 127.0.0.1:%d, IMAP4 over TLS 127.0.0.1:%d; SMTP sink with STARTTLS "
              "127.0.0.1:%d.\nMailboxes \"%s\" and \"%s\" (user %s); files in %s.\n",
              pop3_port, imap_port, smtp_port, corvane_test::kDemoImapMailbox, corvane_test::kDemoPop3Mailbox,
              corvane_test::kDemoUser, files.c_str());
  std::fflush(stdout);

  int status = 0;
  if (g_signal == 0) {
    termios terminal{};
    const bool tty = tcgetattr(STDIN_FILENO, &terminal) == 0;
    status = RunHost(host_program, corvane_test::DemoSetup::HostArguments(files), registry, data_home);
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &terminal);
    // A host that did not end by itself left the terminal in its alternate screen.
    if (!WIFEXITED(status) && isatty(STDOUT_FILENO)) std::printf("\033[0m\033[?25h\033[?1049l");
  }

  if (g_signal != 0) std::printf("\nCorvane demo: stopped by signal %d.\n", static_cast<int>(g_signal));
  else if (WIFSIGNALED(status)) std::printf("\nCorvane demo: the host ended by signal %d.\n", WTERMSIG(status));
  ReportSink(demo->sink());
  demo.reset();
  folder.Remove();
  std::printf("Stopped Dovecot (POP3 127.0.0.1:%d, IMAP4 127.0.0.1:%d) and the SMTP sink (127.0.0.1:%d).\n"
              "Removed %s.\n",
              pop3_port, imap_port, smtp_port, folder.path().c_str());
  if (g_signal != 0) return 128 + g_signal;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}
