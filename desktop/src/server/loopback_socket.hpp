#pragma once
// The sockets of the loopback server (http_server.hpp): a listener on
// 127.0.0.1, its accepted connections, and waiting with a time limit. One
// implementation per system (loopback_socket_posix.cpp, _windows.cpp); every
// function may be called from any thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf {

using SocketHandle = std::uintptr_t;

// An IPv4 address and port as the kernel keeps them: the address in network
// byte order (as in in_addr::s_addr), the port as a number.
struct TcpEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const TcpEndpoint&) const = default;
};

struct ListeningSocket {
  SocketHandle socket;
  int port;
};

// A listener on 127.0.0.1:`port` (0: a free one) that no other socket may
// share (loopback_edge.hpp, use_port_alone); the reason when it cannot bind.
Expected<ListeningSocket, std::string> listen_on_loopback(int port);

struct AcceptedSocket {
  SocketHandle socket;
  TcpEndpoint local;  // this server's end
  TcpEndpoint peer;   // the caller's end
};

// The next connection, waiting at most `wait`; none when none came (or the
// listener failed). The accepted socket sends without Nagle's delay and gives
// up a send the peer does not take within `send_limit`.
std::optional<AcceptedSocket> accept_connection(SocketHandle listener, std::chrono::milliseconds wait,
                                                std::chrono::milliseconds send_limit);

enum class SocketWait { Readable, TimedOut, Failed };
SocketWait wait_readable(SocketHandle socket, std::chrono::milliseconds wait);

// Bytes received into `buffer` (at most `size`), 0 at the end of the stream,
// -1 on an error. Blocks only when nothing is waiting (call wait_readable
// first).
std::ptrdiff_t receive_some(SocketHandle socket, char* buffer, std::size_t size);

// Sends all of `bytes`; false when the peer went away or took none within the
// send limit.
bool send_all(SocketHandle socket, std::string_view bytes);

// Ends both directions, so that a thread waiting on the socket wakes up.
void shut_down_socket(SocketHandle socket);
// Ends the sending direction only (the peer reads the end of the answer).
void shut_down_sending(SocketHandle socket);
void close_socket(SocketHandle socket);

}  // namespace zf
