// A scripted loopback server for byte-exact protocol tests.
//
// The peer listens on 127.0.0.1 at an ephemeral port as soon as it is made. The test
// writes a script of steps, starts it, points the code under test at port(), and
// finally calls Finish(), which gives the steps that went wrong (an empty list when
// the client behaved). Everything the peer receives is recorded, with the time of
// each line. The script runs on the peer's own thread against the first connection.
//
//   corvane_test::ScriptedPeer peer;
//   peer.Send("+OK ready\r\n")
//       .Expect("USER bob\r\n")
//       .Send({"+O", "K\r\n"}, 50)      // two pieces, 50 ms apart
//       .ExpectSilence(200)             // the client must send nothing for 200 ms
//       .Pause(1500)                    // stay silent (e.g. past a time-out)
//       .Close();                       // hang up
//   peer.Start();
//   ... run the client against peer.port() ...
//   EXPECT_THAT(peer.Finish(), testing::IsEmpty());
//   EXPECT_EQ(peer.received(), "USER bob\r\n");
//
// A step that fails (a line that differs, nothing arriving within the expect limit, a
// connection closed too early) is recorded and ends the script: the peer then closes
// the connection. A script that ends without Close() keeps reading and recording
// until the client closes its side (and then closes too, so a client's orderly close
// finishes at once) or until Finish().
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane_test {

class ScriptedPeer {
 public:
  ScriptedPeer();
  ~ScriptedPeer();  // Finish()
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int port() const { return port_; }

  // --- Script steps, run in the order written. ---
  // Sends the bytes in one write.
  ScriptedPeer& Send(std::string bytes);
  // Sends each piece in a write of its own, pausing between pieces.
  ScriptedPeer& Send(std::vector<std::string> pieces, int pause_ms);
  // The next line received (through its LF) must equal `line` exactly, CR LF included.
  ScriptedPeer& Expect(std::string line);
  // The next line received must begin with `prefix`.
  ScriptedPeer& ExpectPrefix(std::string prefix);
  // The next `count` bytes received must equal `bytes`.
  ScriptedPeer& ExpectBytes(std::string bytes);
  // Nothing may arrive during the next `ms` milliseconds.
  ScriptedPeer& ExpectSilence(int ms);
  // Waits without sending or checking; what arrives meanwhile stays for later steps.
  ScriptedPeer& Pause(int ms);
  // Runs `action` on the peer's thread at this point of the script.
  ScriptedPeer& Do(std::function<void()> action);
  // Closes the connection; the script ends here.
  ScriptedPeer& Close();
  // Answers a TLS handshake with this certificate and key (PEM files); every later
  // step sends and reads through TLS. Bytes that arrived in clear before are dropped.
  ScriptedPeer& StartTls(std::string certificate, std::string key);

  // How long Expect steps wait for their bytes (default 10 s).
  void set_expect_limit_ms(int ms) { expect_limit_ms_ = ms; }

  // Starts the script; it runs as soon as a client connects.
  void Start();
  // Waits at most wait_ms for the script's steps to end, stops the peer (closing the
  // connection) and gives the failures. Safe to call more than once.
  std::vector<std::string> Finish(int wait_ms = 10000);

  struct TimedLine {
    std::string line;  // through its LF (or what arrived before the connection ended)
    double ms;         // milliseconds since the connection was accepted
  };
  std::string received() const;
  std::vector<TimedLine> lines() const;
  bool connected() const { return connected_.load(); }
  // Milliseconds since the connection was accepted (0 before).
  double Now() const;

 private:
  struct Step {
    enum Kind { kSend, kExpect, kExpectPrefix, kExpectBytes, kSilence, kPause, kDo, kClose, kStartTls } kind = kSend;
    std::vector<std::string> pieces;
    std::string text;
    int ms = 0;
    std::function<void()> action;
  };

  void Run();
  bool RunStep(const Step& step);
  // Reads what is there within `ms` into the pending bytes; false when the connection
  // ended. Gives true with nothing new on a time-out.
  bool ReadSome(int ms, bool* got_bytes);
  bool TakeLine(std::string* line);
  void Fail(std::string what);
  void Record(const char* bytes, size_t count);
  bool AcceptTls(const Step& step);
  long SendRaw(const char* bytes, size_t count);
  long ReceiveRaw(char* buffer, size_t capacity);

  struct Tls;
  std::unique_ptr<Tls> tls_;

  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  int expect_limit_ms_ = 10000;
  std::vector<Step> steps_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> script_done_{false};
  std::atomic<bool> connected_{false};
  std::chrono::steady_clock::time_point accepted_at_;
  std::string pending_;  // received, not yet consumed by a step (peer thread only)
  std::string partial_line_;

  mutable std::mutex mutex_;  // guards what follows
  std::string received_;
  std::vector<TimedLine> lines_;
  std::vector<std::string> failures_;
};

}  // namespace corvane_test
