/*
 * Starts a real Dovecot (POP3 and IMAP) and a Python SMTP sink as child processes on free loopback
 * ports, each in a folder of its own. RealServerBench, registered once as a GoogleTest global
 * environment, brings both up before the tests and down after them. Dovecot's configuration is a
 * source-tree template with its placeholders filled in. Users are added by writing Maildir files
 * and a passwd file that Dovecot rereads. The sink stores each message as numbered .eml and .env
 * files, which Received reads back. Readiness is checked by connecting and reading the greeting
 * line, and under root, file owners and service accounts change.
 */
#include "tests/support/real_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/plugin_harness.h"

namespace corvane_test {

namespace fs = std::filesystem;

namespace {

// The uid and gid that mail is delivered as when the tests run as root.
constexpr unsigned kNobody = 65534;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` does not
  // loop.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A folder for one server under the build tree; /tmp when the build tree cannot be
// entered by the user the server delivers mail as.
std::string MakeServerFolder(const std::string& kind, bool must_be_public) {
  // The pid separates processes, and the counter separates servers made in the same process.
  static unsigned counter = 0;
  fs::path base = fs::path(CORVANE_BINARY_DIR) / "realserver-run";
  bool usable = true;
  if (must_be_public) {
    // Each ancestor of the base needs others-execute so that the mail user can walk down to it; a
    // single one without it sends the folder to /tmp.
    for (fs::path p = fs::absolute(base).parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
      struct stat info;
      if (stat(p.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) usable = false;
    }
  }
  std::error_code ignored;
  if (usable) fs::create_directories(base, ignored);
  // /tmp is also used when the build-tree base could not be created.
  if (!usable || !fs::is_directory(base)) {
    std::string pattern = "/tmp/corvane-" + kind + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    chmod(pattern.c_str(), 0755);
    return pattern;
  }
  fs::path folder = base / (kind + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  // Removes anything left by an earlier process with the same pid and counter.
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  chmod(base.c_str(), 0755);
  chmod(folder.c_str(), 0755);
  return folder.string();
}

void WriteWhole(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Connects to the port and reads the first line; true when it begins with `greeting`.
bool Greets(int port, const std::string& greeting) {
  int s = ConnectLoopback(port, 2);
  if (s < 0) return false;
  std::string line;
  // Reads one byte at a time up to the newline, capped at 512 bytes; the 2-second read timeout
  // bounds a silent server.
  char c;
  while (line.size() < 512 && recv(s, &c, 1, 0) == 1 && c != '\n') line += c;
  close(s);
  return line.rfind(greeting, 0) == 0;
}

// A whole POP3 login and logout, by hand.
bool Pop3LoginWorks(int port, const std::string& user, const std::string& password) {
  int s = ConnectLoopback(port, 5);
  if (s < 0) return false;
  auto line = [&] {
    std::string text;
    char c;
    while (text.size() < 512 && recv(s, &c, 1, 0) == 1 && c != '\n') text += c;
    return text;
  };
  auto say = [&](const std::string& command) { return send(s, command.data(), command.size(), MSG_NOSIGNAL) > 0; };
  // The && chain stops at the first failed send or first reply that does not begin with "+OK".
  bool works = line().rfind("+OK", 0) == 0 && say("USER " + user + "\r\n") && line().rfind("+OK", 0) == 0 && say("PASS " + password + "\r\n") &&
               line().rfind("+OK", 0) == 0;
  if (works) {
    // The QUIT reply is read but not checked.
    say("QUIT\r\n");
    line();
  }
  close(s);
  return works;
}

std::string UserName(uid_t uid) {
  passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : "nobody";
}

// Changes the owner where that is allowed; a test run without root owns everything already.
void GiveTo(const std::string& path, unsigned uid, unsigned gid) {
  // Without root this does nothing. A failed lchown is printed but does not stop the test.
  if (geteuid() == 0 && lchown(path.c_str(), uid, gid) != 0) std::perror(path.c_str());
}

bool UserExists(const char* name) { return getpwnam(name) != nullptr; }

std::string FindProgram(const char* name, const char* usual) {
  // The usual path wins, then PATH. When neither is found, the usual path is still returned, and
  // starting the program fails.
  if (access(usual, X_OK) == 0) return usual;
  const char* path = getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return usual;
}

}  // namespace

// ---- Dovecot ----

DovecotServer::DovecotServer() {
  const bool root = geteuid() == 0;
  // As root Dovecot refuses to deliver mail as uid 0.
  mail_uid_ = root ? kNobody : getuid();
  // Without root, mail belongs to the user running the tests.
  mail_gid_ = root ? kNobody : getgid();
  folder_ = MakeServerFolder("dovecot", root);
  fs::create_directories(folder_ + "/home");
  fs::create_directories(folder_ + "/state");
  chmod((folder_ + "/home").c_str(), 0755);
  WriteWhole(folder_ + "/passwd", "");
  // Socket paths hold at most 108 bytes: a long build path moves them to /tmp.
  if (folder_.size() + 40 > 100) {
    // Example: a 70-character folder plus 40 bytes for socket names gives 110, which is over 100,
    // so the run folder goes to /tmp.
    std::string pattern = "/tmp/cvd-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    chmod(pattern.c_str(), 0755);
    base_dir_ = pattern;
    own_base_dir_ = true;
  } else {
    base_dir_ = folder_ + "/run";
  }
}

DovecotServer::~DovecotServer() {
  Stop();
  std::error_code ignored;
  if (own_base_dir_) fs::remove_all(base_dir_, ignored);
  // Setting CORVANE_KEEP_SERVER_FOLDERS keeps the server folder for inspection; a base dir made in
  // /tmp is removed either way.
  if (getenv("CORVANE_KEEP_SERVER_FOLDERS") == nullptr) fs::remove_all(folder_, ignored);
}

std::string DovecotServer::MaildirOf(const std::string& user, const std::string& folder) const {
  std::string maildir = folder_ + "/home/" + user + "/Maildir";
  // Folders other than INBOX are dot-prefixed subfolders inside the Maildir.
  return folder == "INBOX" ? maildir : maildir + "/." + folder;
}

void DovecotServer::Deliver(const std::string& user, const SeedMessage& message) {
  const std::string maildir = MaildirOf(user, message.folder);
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir + "/" + sub);
  ++sequence_;
  // Example: sequence 3 in process 4242 gives "1700000003.M3P4242.corvane"; sequence_ keeps names
  // unique within the process.
  const std::string name = std::to_string(1700000000 + sequence_) + ".M" + std::to_string(sequence_) + "P" +
                           std::to_string(getpid()) + ".corvane";
  const std::string temporary = maildir + "/tmp/" + name;
  WriteWhole(temporary, message.content);
  // Every part of the mailbox belongs to the user the mail is delivered as. Only what a
  // delivery may have made is given: walking the whole home each time made seeding a
  // large mailbox quadratic.
  const std::string home = folder_ + "/home/" + user;
  // The message is written in tmp and renamed into new afterwards, so Dovecot never sees a partial
  // file.
  const std::string inbox = home + "/Maildir";
  for (const std::string& made : {home, inbox, inbox + "/cur", inbox + "/new", inbox + "/tmp", maildir,
                                  maildir + "/cur", maildir + "/new", maildir + "/tmp", temporary}) {
    GiveTo(made, mail_uid_, mail_gid_);
  }
  fs::rename(temporary, maildir + "/new/" + name);
}

void DovecotServer::AddUser(const std::string& name, const std::string& password,
                            const std::vector<SeedMessage>& messages) {
  const std::string home = folder_ + "/home/" + name;
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(home + "/Maildir/" + sub);
  for (const SeedMessage& message : messages) Deliver(name, message);
  // A user given no messages still gets one welcome message in INBOX.
  if (messages.empty()) Deliver(name, MakeMessage("INBOX", "welcome-" + name, "Welcome", "", "hello\r\n"));
  // Rewritten whole and renamed, so Dovecot never reads half a file.
  std::string users = ReadWhole(folder_ + "/passwd") + name + ":{PLAIN}" + password + "::::::\n";
  // Each line is name, "{PLAIN}" and the password, with the remaining fields empty; a password
  // with a space is stored as it is.
  WriteWhole(folder_ + "/passwd.new", users);
  fs::rename(folder_ + "/passwd.new", folder_ + "/passwd");
  // Before Start there is no server to wait for; Start reads the file as it is.
  if (!process_.Running()) return;
  if (!tls_certificate_.empty()) {
    // Logins in clear text are refused: wait out the file check instead of trying one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return;
  }
  // Dovecot looks at the file at most once a second and by its time in seconds: wait
  // until the new user can log in.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Tries a real login every 200 ms; after 10 s it returns without reporting a failure.
  while (!Pop3LoginWorks(pop3_port_, name, password) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

std::string DovecotServer::LogTail() const {
  std::string log = ReadWhole(folder_ + "/dovecot.log") + ReadWhole(folder_ + "/dovecot.out");
  // Only the last 3000 bytes are kept for error messages.
  return log.size() > 3000 ? log.substr(log.size() - 3000) : log;
}

bool DovecotServer::Start() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Each attempt picks new ports, so a port taken between FreeLoopbackPort and Dovecot's bind
    // costs only that attempt.
    if (StartOnce()) return true;
    Stop();
  }
  return false;
}

void DovecotServer::UseTls(const std::string& certificate, const std::string& key) {
  tls_certificate_ = certificate;
  tls_key_ = key;
}

bool DovecotServer::StartOnce() {
  pop3_port_ = FreeLoopbackPort();
  imap_port_ = FreeLoopbackPort();
  const bool tls = !tls_certificate_.empty();
  // Without TLS the secure ports are 0, and that value is still written into the template.
  pop3s_port_ = tls ? FreeLoopbackPort() : 0;
  imaps_port_ = tls ? FreeLoopbackPort() : 0;
  std::string conf = ReadWhole(std::string(CORVANE_SOURCE_DIR) + "/tests/realserver/dovecot.conf.in");
  if (conf.empty()) {
    error_ = "tests/realserver/dovecot.conf.in is missing";
    return false;
  }
  const bool root = geteuid() == 0;
  // As root, the login and internal processes use dedicated accounts when they exist, and nobody
  // otherwise; without root, everything runs as the current user.
  const std::string login_user = root ? (UserExists("dovenull") ? "dovenull" : "nobody") : UserName(getuid());
  const std::string internal_user = root ? (UserExists("dovecot") ? "dovecot" : "nobody") : UserName(getuid());
  conf = Replace(conf, "@FOLDER@", folder_);
  conf = Replace(conf, "@BASE_DIR@", base_dir_);
  conf = Replace(conf, "@STATE_DIR@", folder_ + "/state");
  // The instance name joins the pid and the POP3 port, so each start differs.
  conf = Replace(conf, "@INSTANCE@", std::to_string(getpid()) + "-" + std::to_string(pop3_port_));
  conf = Replace(conf, "@LOGIN_USER@", login_user);
  conf = Replace(conf, "@INTERNAL_USER@", internal_user);
  conf = Replace(conf, "@MAIL_UID@", std::to_string(mail_uid_));
  conf = Replace(conf, "@MAIL_GID@", std::to_string(mail_gid_));
  conf = Replace(conf, "@POP3_PORT@", std::to_string(pop3_port_));
  conf = Replace(conf, "@IMAP_PORT@", std::to_string(imap_port_));
  conf = Replace(conf, "@POP3S_PORT@", std::to_string(pop3s_port_));
  conf = Replace(conf, "@IMAPS_PORT@", std::to_string(imaps_port_));
  conf = Replace(conf, "@SSL_SETTINGS@",
                 tls ? "ssl = required\nssl_cert = <" + tls_certificate_ + "\nssl_key = <" + tls_key_ +
                           "\nssl_min_protocol = TLSv1.2\ndisable_plaintext_auth = yes"
                     : std::string("ssl = no\ndisable_plaintext_auth = no"));
  const std::string conf_path = folder_ + "/dovecot.conf";
  WriteWhole(conf_path, conf);
  // -F keeps Dovecot in the foreground, so process_ follows the server itself.
  if (!process_.Start({FindProgram("dovecot", "/usr/sbin/dovecot"), "-F", "-c", conf_path}, folder_ + "/dovecot.out")) {
    error_ = "dovecot could not be started";
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // An early exit is reported with the log tail instead of waiting out the 20 s.
    if (!process_.Running()) {
      error_ = "dovecot ended at start:\n" + LogTail();
      return false;
    }
    // Both protocols must greet before the server counts as up.
    if (Greets(pop3_port_, "+OK") && Greets(imap_port_, "* OK")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  error_ = "dovecot did not greet within 20 s:\n" + LogTail();
  return false;
}

void DovecotServer::Stop() { process_.Stop(); }

// ---- SMTP sink ----

SmtpSink::SmtpSink(std::string user, std::string password, std::string mechanisms)
    : user_(std::move(user)), password_(std::move(password)), mechanisms_(std::move(mechanisms)) {
  // The sink runs as the current user, so its folder need not be reachable by others.
  folder_ = MakeServerFolder("smtp-sink", false);
  fs::create_directories(folder_ + "/store");
}

SmtpSink::~SmtpSink() {
  Stop();
  std::error_code ignored;
  if (getenv("CORVANE_KEEP_SERVER_FOLDERS") == nullptr) fs::remove_all(folder_, ignored);
}

void SmtpSink::UseTls(const std::string& certificate, const std::string& key, bool implicit) {
  tls_certificate_ = certificate;
  tls_key_ = key;
  tls_implicit_ = implicit;
}

bool SmtpSink::Start() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreeLoopbackPort();
    // The python3 of the system: the one on PATH may lack aiosmtpd.
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(CORVANE_SOURCE_DIR) + "/tests/realserver/smtp_sink.py",
                                     std::to_string(port_), folder_ + "/store", user_, password_, mechanisms_};
    // The mode word, certificate and key follow the seven fixed arguments.
    if (!tls_certificate_.empty()) {
      argv.insert(argv.end(), {tls_implicit_ ? "tls" : "starttls", tls_certificate_, tls_key_});
    }
    if (!process_.Start(argv, folder_ + "/sink.out")) {
      error_ = "the SMTP sink could not be started";
      return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && process_.Running()) {
      // A sink speaking TLS from the first byte greets nobody in clear: its READY line
      // says it listens.
      if (tls_implicit_ ? ReadWhole(folder_ + "/sink.out").find("READY") != std::string::npos : Greets(port_, "220")) {
        // The loop also ends early when the sink process exits.
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "the SMTP sink did not greet:\n" + ReadWhole(folder_ + "/sink.out");
    // The sink is stopped before the next attempt takes a new port.
    process_.Stop();
  }
  return false;
}

void SmtpSink::Stop() { process_.Stop(); }

std::vector<SinkMessage> SmtpSink::Received() const {
  std::vector<SinkMessage> messages;
  // Files are numbered from 1, and the first missing .eml ends the list, so a gap hides every
  // later message.
  for (int n = 1;; ++n) {
    const std::string stem = folder_ + "/store/" + std::to_string(n);
    if (!fs::exists(stem + ".eml")) break;
    SinkMessage message;
    message.content = ReadWhole(stem + ".eml");
    std::istringstream envelope(ReadWhole(stem + ".env"));
    for (std::string line; std::getline(envelope, line);) {
      // Drops the prefix and the last character: "RCPT TO:<bob@x>" gives "bob@x".
      auto value = [&](const char* prefix) { return line.substr(std::string(prefix).size(), line.size() - std::string(prefix).size() - 1); };
      if (line.rfind("MAIL FROM:<", 0) == 0) message.mail_from = value("MAIL FROM:<");
      if (line.rfind("RCPT TO:<", 0) == 0) message.rcpt_to.push_back(value("RCPT TO:<"));
      // Every RCPT line adds a recipient; for MAIL FROM and LOGIN the last line wins.
      if (line.rfind("LOGIN:<", 0) == 0) message.login = value("LOGIN:<");
    }
    messages.push_back(std::move(message));
  }
  return messages;
}

// ---- The bench ----

namespace {
RealServerBench* installed = nullptr;
}

// Only the first call makes and registers the bench; later calls return the same one.
RealServerBench* RealServerBench::Install() {
  if (installed == nullptr) {
    installed = new RealServerBench;
    testing::AddGlobalTestEnvironment(installed);  // GoogleTest owns it
  }
  return installed;
}

DovecotServer& RealServerBench::dovecot() {
  // Throws before SetUp has made the server, after TearDown, or when SetUp stopped early.
  if (installed == nullptr || installed->dovecot_ == nullptr) throw std::logic_error("the real-server bench is not running");
  return *installed->dovecot_;
}

SmtpSink& RealServerBench::sink() {
  if (installed == nullptr || installed->sink_ == nullptr) throw std::logic_error("the real-server bench is not running");
  return *installed->sink_;
}

void RealServerBench::SetUp() {
  // The users are added before Start, so AddUser does not wait for logins to work.
  dovecot_ = new DovecotServer;
  // The standard mailboxes: one with a plain password, one whose password holds a space.
  dovecot_->AddUser("alice", "secret", StandardMessages());
  dovecot_->AddUser("bob", "two words", StandardMessages(1 << 20));
  // A failed ASSERT returns from SetUp, so sink_ stays null and sink() throws.
  ASSERT_TRUE(dovecot_->Start()) << dovecot_->error();
  sink_ = new SmtpSink("sender", "sink pass");
  ASSERT_TRUE(sink_->Start()) << sink_->error();
}

void RealServerBench::TearDown() {
  // Each destructor stops its process and removes its folder.
  delete sink_;
  sink_ = nullptr;
  delete dovecot_;
  dovecot_ = nullptr;
}

}  // namespace corvane_test
