// The socket layer against the scripted peer: time-outs per wait, cancel from another
// thread, a closing peer, sends taken in pieces, refused and unresolvable connections,
// and the orderly close.
#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/net/cv_socket.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/loopback.h"

namespace corvane {
namespace {

using corvane_test::ScriptedPeer;
using testing::IsEmpty;

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Waits for the flag with a deadline generous enough for a loaded machine.
void WaitFor(const std::atomic<bool>& flag) {
  auto start = std::chrono::steady_clock::now();
  while (!flag && MsSince(start) < 30000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A failing ASSERT in a void helper returns only from the helper; the calling test goes on.
  ASSERT_TRUE(flag);
}

// The peer stays silent for 800 ms, longer than either time-out. A time-out of 0 must still wait
// at least 9 ms, not just check once. After a time-out the handle is -1, and later calls fail at
// once.
TEST(CVSocketTest, SilentPeerTimesOutNotBeforeItsLimitAndClosesTheSocket) {
  struct Case {
    int timeout_ms;
    double at_least_ms;
  } cases[] = {{0, 9}, {300, 300}};
  for (const Case& c : cases) {
    ScriptedPeer peer;
    peer.Pause(800);
    peer.Start();
    CVSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.port(), 2000), 0);
    char buffer[64];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Receive(buffer, sizeof(buffer), c.timeout_ms), -1);
    double waited = MsSince(start);
    EXPECT_GE(waited, c.at_least_ms) << c.timeout_ms;
    // The 5 s of slack allows for a loaded machine.
    EXPECT_LT(waited, c.timeout_ms + 5000) << c.timeout_ms;
    EXPECT_EQ(socket.Handle, -1);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Receive(buffer, sizeof(buffer), 5000), -1);
    EXPECT_EQ(socket.Send("x", 1, 5000), -1);
    EXPECT_LT(MsSince(start), 2000) << "at once, not after the time-out";
    peer.Finish();
  }
}

TEST(CVSocketTest, EachWaitHasItsOwnTimeOut) {
  // Five pieces 150 ms apart take longer than the 300 ms time-out as a whole.
  ScriptedPeer peer;
  // Each wait gets a piece within about 150 ms, under its own 300 ms limit, though the whole takes
  // over 600 ms.
  peer.Send({"a", "b", "c", "d", "e"}, 150);
  peer.Start();
  CVSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.port(), 2000), 0);
  std::string got;
  char buffer[16];
  while (got.size() < 5) {
    int n = socket.Receive(buffer, sizeof(buffer), 300);
    ASSERT_GT(n, 0) << "after " << got;
    got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "abcde");
  EXPECT_TRUE(socket.Close());
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

// Cancel closes the socket and sets Cancelled to 1. After it, Receive, Send and Connect fail at
// once and Close reports false.
TEST(CVSocketTest, CancelFromAnotherThreadEndsTheWaitAndEveryLaterCall) {
  ScriptedPeer peer;
  peer.Pause(3000);
  peer.Start();
  CVSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.port(), 2000), 0);
  std::chrono::steady_clock::time_point cancelled_at;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancelled_at = std::chrono::steady_clock::now();
    socket.Cancel();
  });
  char buffer[64];
  EXPECT_EQ(socket.Receive(buffer, sizeof(buffer), 10000), -1);
  auto returned_at = std::chrono::steady_clock::now();
  canceller.join();
  double late_ms = std::chrono::duration<double, std::milli>(returned_at - cancelled_at).count();
  EXPECT_LT(late_ms, 1000);  // one 10 ms poll, with room for a busy machine
  EXPECT_EQ(socket.Handle, -1);
  EXPECT_EQ(socket.Cancelled.load(), 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.Receive(buffer, sizeof(buffer), 5000), -1);
  EXPECT_EQ(socket.Send("x", 1, 5000), -1);
  EXPECT_EQ(socket.Connect("127.0.0.1", peer.port(), 5000), -1);
  EXPECT_FALSE(socket.Close());
  EXPECT_LT(MsSince(start), 2000) << "at once, not after the time-out";
}

TEST(CVSocketTest, CancelBeforeAnyCallMakesTheFirstCallFailAndClose) {
  ScriptedPeer peer;
  CVSocket socket;
  socket.Cancel();
  // A cancel before any call makes Connect fail and leaves no handle.
  EXPECT_EQ(socket.Connect("127.0.0.1", peer.port(), 1000), -1);
  EXPECT_EQ(socket.Handle, -1);
}

TEST(CVSocketTest, PeerThatClosesGivesZeroAgainAndAgain) {
  ScriptedPeer peer;
  // After the peer closes, Receive keeps returning 0 instead of -1.
  peer.Send("bye\r\n").Close();
  peer.Start();
  CVSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.port(), 2000), 0);
  char buffer[64];
  std::string got;
  int n;
  while ((n = socket.Receive(buffer, sizeof(buffer), 2000)) > 0) got.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(got, "bye\r\n");
  EXPECT_EQ(socket.Receive(buffer, sizeof(buffer), 2000), 0);
  EXPECT_EQ(socket.Receive(buffer, sizeof(buffer), 2000), 0);
  // The peer has closed its side: the drain reads 0 at once.
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(socket.Close());
  // 900 ms stays below the one-second minimum that a drain read with nothing arriving takes, shown
  // by the never-closing peer.
  EXPECT_LT(MsSince(start), 900) << "before a read of the drain could time out";
  EXPECT_EQ(socket.Handle, -1);
  EXPECT_THAT(peer.Finish(), IsEmpty());
}

TEST(CVSocketTest, SendThatTheNetworkTakesInPiecesGivesTheFullCount) {
  // Far more than the socket buffers hold while the peer is not reading yet.
  std::string big(8 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  ScriptedPeer peer;
  std::atomic<bool> all_read{false};
  peer.Pause(500).ExpectBytes(big).Do([&] { all_read = true; });
  peer.Start();
  CVSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.port(), 2000), 0);
  EXPECT_EQ(socket.Send(big.data(), static_cast<int>(big.size()), 10000), static_cast<int>(big.size()));
  EXPECT_EQ(socket.Send(big.data(), 0, 2000), 0);
  // A loaded peer may take seconds to check what it read; the close is tested elsewhere.
  WaitFor(all_read);
  EXPECT_TRUE(socket.Close());
  EXPECT_THAT(peer.Finish(), IsEmpty());
  EXPECT_EQ(peer.received().size(), big.size());
}

TEST(CVSocketTest, ConnectFailsAtOnceWhenRefusedOrUnresolvable) {
  const char* hosts[] = {"127.0.0.1", "", "nonexistent.invalid"};
  int refused_port = corvane_test::FreeLoopbackPort();
  for (const char* host : hosts) {
    CVSocket socket;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Connect(host, refused_port, 30000), -1) << host;
    EXPECT_LT(MsSince(start), 10000) << host;
  }
}

TEST(CVSocketTest, ResolveHostTakesDottedAddressesAndNames) {
  // ResolveHost returns the address in network byte order; a name it cannot resolve gives
  // 0xFFFFFFFF.
  const uint32_t loopback = htonl(0x7F000001);
  EXPECT_EQ(CVSocket::ResolveHost("127.0.0.1"), loopback);
  EXPECT_EQ(CVSocket::ResolveHost("localhost"), loopback);
  EXPECT_EQ(CVSocket::ResolveHost(""), 0xFFFFFFFFu);
}

// Against a peer silent for 20 s, Close waits out the drain and fails after at least one second.
TEST(CVSocketTest, CloseOfAPeerThatNeverClosesFailsAfterTheDrainWait) {
  ScriptedPeer peer;
  peer.Pause(20000);
  peer.Start();
  CVSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.port(), 2000), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket.Close());
  double waited = MsSince(start);
  EXPECT_GE(waited, 1000);
  EXPECT_LT(waited, 10000);
  EXPECT_EQ(socket.Handle, -1);
  peer.Finish(0);
}

TEST(CVSocketTest, CloseOfAPeerThatTricklesEndsWithinItsOverallLimit) {
  // A byte every 300 ms for 15 s: each read of the drain gets something.
  ScriptedPeer peer;
  // Each drain read receives a byte before its own wait ends, so only an overall limit, between 3
  // and 8 s, stops Close.
  peer.Send(std::vector<std::string>(50, "x"), 300);
  peer.Start();
  CVSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.port(), 2000), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket.Close());
  double waited = MsSince(start);
  EXPECT_GE(waited, 3000);
  EXPECT_LT(waited, 8000);
  EXPECT_EQ(socket.Handle, -1);
  peer.Finish(0);
}

}  // namespace
}  // namespace corvane
