#pragma once
// Plain TCP sockets on 127.0.0.1 for the hand-written test servers; one
// implementation file per system (loopback_socket_posix.cpp,
// loopback_socket_windows.cpp).
#include <chrono>
#include <cstdint>

namespace zf::nettest {

// A descriptor on Linux, a SOCKET on Windows.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

struct LoopbackListener {
  SocketHandle socket = kNoSocket;
  int port = 0;
};

// A socket listening on a free port of 127.0.0.1; throws std::runtime_error
// when none can be had. A peer that hangs up while a server writes must not
// end the test process (SIGPIPE on Linux), which this also sees to.
LoopbackListener listen_on_loopback(int backlog);

// The next connection, waiting at most `wait` for it; kNoSocket when none
// came.
SocketHandle accept_within(SocketHandle listener, std::chrono::milliseconds wait);

// Reads and writes on `socket` give up after `limit`.
void limit_send_and_receive(SocketHandle socket, std::chrono::seconds limit);

// Closing `socket` sends a reset (RST) instead of an orderly end.
void reset_on_close(SocketHandle socket);

void close_socket(SocketHandle socket);

// A loopback TCP port that was free a moment ago.
int free_loopback_port();

// Whether something accepts connections on 127.0.0.1:`port` now.
bool loopback_port_accepts(int port);

}  // namespace zf::nettest
