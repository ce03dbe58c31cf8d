// TCP on 127.0.0.1 for the test servers, relays and checks: a listening socket on a
// free port, a port nobody listens on, and a plain blocking connection.
#pragma once

namespace corvane_test {

// A listening socket on a free port, its port into *port; -1 on failure.
int ListenLoopback(int* port);

// A port free at the moment of the call: nobody listens on it, so connecting to it is
// refused until somebody takes it.
int FreeLoopbackPort();

// A blocking connection to the port whose reads give up after the given seconds (0:
// never), or -1 when nothing accepts it. The caller closes it.
int ConnectLoopback(int port, int read_timeout_seconds = 0);

}  // namespace corvane_test
