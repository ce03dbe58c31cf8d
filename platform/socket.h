// Thin wrappers over POSIX IPv4 TCP sockets, in the terms the mail sessions' socket
// layer is written in: non-blocking sockets, short readiness waits, would-block as a
// result of its own, no SIGPIPE.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr int kInvalidSocket = -1;
// The address a failed lookup gives (all bits set), as inet_addr answers.
inline constexpr uint32_t kAddressNone = 0xFFFFFFFFu;

// A new non-blocking IPv4 stream socket (close-on-exec), or kInvalidSocket.
int CreateTcpSocket();

// The IPv4 address of a dotted text or a host name, in network byte order; the
// dotted text is tried first, then a name lookup (getaddrinfo, AF_INET). kAddressNone
// when neither gives one. "255.255.255.255" goes to the name lookup.
uint32_t ResolveIPv4(const char* host);

enum class ConnectStart { kConnected, kInProgress, kFailed };
// Starts a connection to address (network order) and port (host order).
ConnectStart StartConnect(int socket, uint32_t address, int port);

// The error the socket holds (SO_ERROR): 0 when none, and for a finished connect 0
// when it succeeded.
int PendingError(int socket);

enum class Readiness { kReady, kNotYet, kError };
// Waits at most `microseconds` for the socket to be readable (or writable). A socket
// with an error or a hang-up counts as ready: the next call reports it. An interrupted
// wait counts as not ready yet.
Readiness WaitReady(int socket, bool for_writing, int microseconds);

// Results of SendSome and ReceiveSome besides the byte count.
inline constexpr long kWouldBlock = -2;
inline constexpr long kIoError = -1;

// send without SIGPIPE: the bytes taken (0 only for a count of 0), kWouldBlock or kIoError.
long SendSome(int socket, const void* bytes, size_t count);
// recv: the bytes stored, 0 when the peer has closed its side, kWouldBlock or kIoError.
long ReceiveSome(int socket, void* buffer, size_t capacity);

// shutdown of the sending side; false when it failed.
bool ShutdownSending(int socket);
// shutdown of both sides, results ignored.
void ShutdownBoth(int socket);
// close; false when it failed.
bool CloseSocket(int socket);

// The machine's host name (gethostname) cut to fit; false when it cannot be read.
bool LocalHostName(char* name, size_t capacity);

}  // namespace platform
