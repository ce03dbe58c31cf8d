/*
 * Implements the scripted loopback peer. The builder methods only append Step records to steps_,
 * and nothing touches the socket until Start() launches Run() on a thread of its own. Run()
 * accepts the first connection, plays each step through RunStep(), and keeps reading if the script
 * ends without Close(). Every byte read goes through ReadSome(), which records it under mutex_
 * into received_ and the timed lines, and also appends it to pending_, from which Expect steps
 * take lines or byte counts. Once StartTls succeeds, SendRaw and ReceiveRaw use the OpenSSL
 * session instead of the bare socket. Finish() sets stop_, which the accept, read and pause loops
 * check between short waits, then joins the thread and returns the failures.
 */
#include "tests/peer/scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/loopback.h"

namespace corvane_test {

namespace {

// The bytes with CR, LF and other controls written out, for failure texts.
std::string Visible(const std::string& bytes, size_t limit = 200) {
  // CR and LF become \r and \n, and other control bytes and DEL become \x with two hex digits, so
  // 0x1B shows as \x1b. Output stops after limit bytes: a 300-byte input shows its first 200 bytes
  // followed by ...(300 bytes). The whole result is wrapped in double quotes.
  std::string shown;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (bytes.size() > limit) shown += "...(" + std::to_string(bytes.size()) + " bytes)";
  return "\"" + shown + "\"";
}

}  // namespace

// Owns the OpenSSL context and session. The destructor frees the session before the context it was
// made from. Either pointer may be null when setup stopped halfway.
struct ScriptedPeer::Tls {
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  ~Tls() {
    if (ssl != nullptr) SSL_free(ssl);
    if (context != nullptr) SSL_CTX_free(context);
  }
};

// A negative descriptor means there is no listener, and the constructor throws rather than leave a
// peer that no client can reach.
ScriptedPeer::ScriptedPeer() {
  listener_ = ListenLoopback(&port_);
  if (listener_ < 0) throw std::runtime_error("ScriptedPeer: cannot listen on 127.0.0.1");
}

// Finish(0) stops the peer at once without waiting for the script, and the failures it returns are
// dropped here. A test that wants to check them must call Finish itself first.
ScriptedPeer::~ScriptedPeer() { Finish(0); }

ScriptedPeer& ScriptedPeer::Send(std::string bytes) {
  Step step;
  step.kind = Step::kSend;
  step.pieces.push_back(std::move(bytes));
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::Send(std::vector<std::string> pieces, int pause_ms) {
  Step step;
  step.kind = Step::kSend;
  step.pieces = std::move(pieces);
  step.ms = pause_ms;
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::Expect(std::string line) {
  Step step;
  step.kind = Step::kExpect;
  step.text = std::move(line);
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::ExpectPrefix(std::string prefix) {
  Step step;
  step.kind = Step::kExpectPrefix;
  step.text = std::move(prefix);
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::ExpectBytes(std::string bytes) {
  Step step;
  step.kind = Step::kExpectBytes;
  step.text = std::move(bytes);
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::ExpectSilence(int ms) {
  Step step;
  step.kind = Step::kSilence;
  step.ms = ms;
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::Pause(int ms) {
  Step step;
  step.kind = Step::kPause;
  step.ms = ms;
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::Do(std::function<void()> action) {
  Step step;
  step.kind = Step::kDo;
  step.action = std::move(action);
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedPeer& ScriptedPeer::Close() {
  Step step;
  step.kind = Step::kClose;
  steps_.push_back(std::move(step));
  return *this;
}

// The certificate path goes into text and the key path becomes the only entry of pieces, which
// AcceptTls reads back as pieces[0].
ScriptedPeer& ScriptedPeer::StartTls(std::string certificate, std::string key) {
  Step step;
  step.kind = Step::kStartTls;
  step.text = std::move(certificate);
  step.pieces = {std::move(key)};
  steps_.push_back(std::move(step));
  return *this;
}

bool ScriptedPeer::AcceptTls(const Step& step) {
  // Clearing pending_ drops cleartext bytes read before the handshake, so later Expect steps see
  // only what arrives through TLS.
  pending_.clear();
  auto tls = std::make_unique<Tls>();
  tls->context = SSL_CTX_new(TLS_server_method());
  // If any of the three setup calls fails, one failure is recorded, the unique_ptr frees whatever
  // was created, and tls_ stays unset.
  if (tls->context == nullptr || SSL_CTX_use_certificate_chain_file(tls->context, step.text.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls->context, step.pieces[0].c_str(), SSL_FILETYPE_PEM) != 1) {
    Fail("the peer's certificate could not be loaded");
    return false;
  }
  tls->ssl = SSL_new(tls->context);
  SSL_set_fd(tls->ssl, connection_);
  // A client that drops the connection must not end the test program with SIGPIPE:
  // the peer's thread blocks it, and such a write simply fails.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  // The connection blocks: the handshake waits for the client as long as it takes.
  if (SSL_accept(tls->ssl) != 1) {
    Fail("the TLS handshake with the client failed");
    return false;
  }
  // tls_ is set only after a successful handshake, and from then on SendRaw and ReceiveRaw go
  // through the session.
  tls_ = std::move(tls);
  return true;
}

long ScriptedPeer::SendRaw(const char* bytes, size_t count) {
  // Without TLS, MSG_NOSIGNAL stops a write to a closed socket from raising SIGPIPE. A failed
  // SSL_write_ex becomes -1, so the caller's n <= 0 check treats it as a client that has gone.
  if (!tls_) return send(connection_, bytes, count, MSG_NOSIGNAL);
  size_t written = 0;
  return SSL_write_ex(tls_->ssl, bytes, count, &written) == 1 ? static_cast<long>(written) : -1;
}

long ScriptedPeer::ReceiveRaw(char* buffer, size_t capacity) {
  if (!tls_) return recv(connection_, buffer, capacity, 0);
  size_t got = 0;
  // A failed SSL_read_ex, including the client closing the connection, comes back as 0, which
  // ReadSome takes as the connection ending.
  return SSL_read_ex(tls_->ssl, buffer, capacity, &got) == 1 ? static_cast<long>(got) : 0;
}

void ScriptedPeer::Start() {
  // Calling Start again while the thread is running does nothing.
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { Run(); });
}

std::vector<std::string> ScriptedPeer::Finish(int wait_ms) {
  if (thread_.joinable()) {
    // A peer without steps has nothing to wait for.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(steps_.empty() ? 0 : wait_ms);
    // Checks script_done_ every 5 ms. With the default 10000 ms and a stalled script, it gives up
    // after about ten seconds and records why.
    while (!script_done_.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!script_done_.load() && !steps_.empty()) {
      // connected_ tells a client that never came apart from one that stalled partway through the
      // script.
      Fail(connected_.load() ? "the script did not finish in time" : "nobody connected");
    }
    // stop_ makes Run leave its current wait loop or stop before its next step, so join can
    // return.
    stop_.store(true);
    thread_.join();
  }
  // The listener is closed after the join and set to -1. A second Finish therefore skips the join
  // and the close and returns the same failures again.
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
  std::lock_guard<std::mutex> guard(mutex_);
  return failures_;
}

std::string ScriptedPeer::received() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return received_;
}

std::vector<ScriptedPeer::TimedLine> ScriptedPeer::lines() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return lines_;
}

// Measured from accepted_at_, which Run writes before connected_ turns true, so a true flag means
// the start time is valid.
double ScriptedPeer::Now() const {
  if (!connected_.load()) return 0;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - accepted_at_).count();
}

void ScriptedPeer::Fail(std::string what) {
  std::lock_guard<std::mutex> guard(mutex_);
  failures_.push_back(std::move(what));
}

// Holds mutex_ for the whole chunk and uses partial_line_ to split lines at LF across chunk
// boundaries. For example, the chunks "US" and "ER\r\n" give one line "USER\r\n", timed when its
// LF arrived.
void ScriptedPeer::Record(const char* bytes, size_t count) {
  std::lock_guard<std::mutex> guard(mutex_);
  received_.append(bytes, count);
  for (size_t i = 0; i < count; ++i) {
    partial_line_ += bytes[i];
    if (bytes[i] == '\n') {
      lines_.push_back({partial_line_, Now()});
      partial_line_.clear();
    }
  }
}

bool ScriptedPeer::ReadSome(int ms, bool* got_bytes) {
  *got_bytes = false;
  pollfd entry{connection_, POLLIN, 0};
  // Bytes that OpenSSL has already decrypted wait in its own buffer rather than in the socket, so
  // poll would not see them. In that case they are read without waiting.
  const bool decrypted_waiting = tls_ && SSL_pending(tls_->ssl) > 0;
  // A negative ms becomes 0, which makes poll a check that does not wait.
  int ready = decrypted_waiting ? 1 : poll(&entry, 1, ms < 0 ? 0 : ms);
  // An interrupted poll counts as a time-out. Any other poll error ends the connection.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buffer[65536];
  ssize_t got = ReceiveRaw(buffer, sizeof(buffer));
  if (got < 0 && errno == EINTR) return true;
  // Zero means the client closed the connection or a TLS read failed. A negative result other than
  // EINTR is an error. Both end the connection.
  if (got <= 0) return false;
  Record(buffer, static_cast<size_t>(got));
  // Bytes are recorded in full before any step consumes them, so received() shows everything, even
  // after a failed match.
  pending_.append(buffer, static_cast<size_t>(got));
  *got_bytes = true;
  return true;
}

// Takes one line, through its LF, off the front of pending_. With no LF yet, pending_ is left
// untouched so a partial line waits for more bytes.
bool ScriptedPeer::TakeLine(std::string* line) {
  size_t end = pending_.find('\n');
  if (end == std::string::npos) return false;
  *line = pending_.substr(0, end + 1);
  pending_.erase(0, end + 1);
  return true;
}

bool ScriptedPeer::RunStep(const Step& step) {
  using Clock = std::chrono::steady_clock;
  // Milliseconds left until the deadline, negative once it has passed.
  auto remaining = [](Clock::time_point deadline) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
  };
  switch (step.kind) {
    case Step::kSend:
      for (size_t i = 0; i < step.pieces.size(); ++i) {
        // The sleep comes only between pieces. {"+O", "K\r\n"} with 50 gives a write, a 50 ms
        // sleep, and then the second write.
        if (i > 0 && step.ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
        const std::string& piece = step.pieces[i];
        size_t sent = 0;
        while (sent < piece.size()) {
          ssize_t n = SendRaw(piece.data() + sent, piece.size() - sent);
          // An interrupted write is retried, and a partial write moves sent forward until the
          // whole piece is out. A zero or other negative result means the client has gone.
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            Fail("send of " + Visible(piece) + " failed: the client has gone");
            return false;
          }
          sent += static_cast<size_t>(n);
        }
      }
      return true;
    case Step::kExpect:
    case Step::kExpectPrefix:
    case Step::kExpectBytes: {
      // One deadline covers the whole step, however many reads it takes.
      auto deadline = Clock::now() + std::chrono::milliseconds(expect_limit_ms_);
      std::string got;
      for (;;) {
        // ExpectBytes ignores line ends. It waits until enough bytes are pending and then takes
        // exactly step.text.size() of them, leaving any bytes after them for the next step.
        if (step.kind == Step::kExpectBytes) {
          if (pending_.size() >= step.text.size()) {
            got = pending_.substr(0, step.text.size());
            pending_.erase(0, step.text.size());
            break;
          }
        } else if (TakeLine(&got)) {
          break;
        }
        bool fresh = false;
        // Pending bytes are matched before this check, so data that arrived during an earlier
        // Pause still matches even after the deadline has passed.
        if (stop_.load() || remaining(deadline) <= 0) {
          Fail("expected " + Visible(step.text) + ", nothing complete arrived; pending " + Visible(pending_));
          return false;
        }
        // Reads in slices of at most 20 ms so that stop_ and the deadline are checked again often.
        if (!ReadSome(std::min(remaining(deadline), 20), &fresh)) {
          Fail("expected " + Visible(step.text) + ", the client closed; pending " + Visible(pending_));
          return false;
        }
      }
      // ExpectPrefix compares only the first step.text.size() bytes of the line, so a line shorter
      // than the prefix fails.
      bool matches = step.kind == Step::kExpectPrefix ? got.compare(0, step.text.size(), step.text) == 0 : got == step.text;
      if (!matches) {
        Fail("expected " + Visible(step.text) + ", got " + Visible(got));
        return false;
      }
      return true;
    }
    case Step::kSilence: {
      // Bytes left over from before this step already break the silence, for example ones that
      // arrived during a Pause.
      if (!pending_.empty()) {
        Fail("expected silence, but " + Visible(pending_) + " had arrived");
        return false;
      }
      auto deadline = Clock::now() + std::chrono::milliseconds(step.ms);
      while (remaining(deadline) > 0 && !stop_.load()) {
        bool fresh = false;
        if (!ReadSome(std::min(remaining(deadline), 20), &fresh)) {
          Fail("expected silence, the client closed");
          return false;
        }
        // Any byte within the window fails the step. If the window runs out with nothing read, the
        // step succeeds.
        if (fresh) {
          Fail("expected silence, got " + Visible(pending_));
          return false;
        }
      }
      return true;
    }
    case Step::kPause: {
      auto deadline = Clock::now() + std::chrono::milliseconds(step.ms);
      // Sleeps in slices of at most 10 ms so Finish can cut a long pause short. Nothing is read
      // here, so arriving bytes wait in the socket for later steps.
      while (remaining(deadline) > 0 && !stop_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(remaining(deadline), 10)));
      }
      return true;
    }
    case Step::kDo:
      // The action runs on the peer's thread, between the step before it and the step after it.
      step.action();
      return true;
    case Step::kClose:
      // Returning false ends the script without marking it complete, so Run skips the trailing
      // reads and closes the connection.
      return false;
    case Step::kStartTls:
      return AcceptTls(step);
  }
  return false;
}

void ScriptedPeer::Run() {
  while (!stop_.load()) {
    pollfd entry{listener_, POLLIN, 0};
    // Waits for a client in 20 ms polls so that Finish can stop a peer nobody connected to. Only
    // the first accepted connection is used.
    if (poll(&entry, 1, 20) > 0) {
      connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection_ >= 0) break;
    }
  }
  // Reached only when stop_ was set before any client came. Setting script_done_ lets the wait in
  // Finish end.
  if (connection_ < 0) {
    script_done_.store(true);
    return;
  }
  int yes = 1;
  // TCP_NODELAY sends small writes, such as the split pieces of a Send step, without holding them
  // back to combine them.
  setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  // accepted_at_ is written before connected_ becomes true, so any reader that sees connected_
  // also sees the start time.
  accepted_at_ = std::chrono::steady_clock::now();
  connected_.store(true);

  bool completed = true;
  for (const Step& step : steps_) {
    if (stop_.load() || !RunStep(step)) {
      completed = false;
      break;
    }
  }
  script_done_.store(true);
  if (completed) {
    // Record what else comes until the client closes its side or the peer is finished.
    bool fresh = false;
    // Keeps recording until the client closes, a read fails, or stop_ is set.
    while (!stop_.load() && ReadSome(20, &fresh)) {
    }
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A last line without an LF is still kept, timed at the moment of closing.
    if (!partial_line_.empty()) lines_.push_back({partial_line_, Now()});
    partial_line_.clear();
  }
  // The session is freed first, and the descriptor given to SSL_set_fd is still closed separately
  // below.
  tls_.reset();
  close(connection_);
}

}  // namespace corvane_test
