/*
 * Implements the loopback sockets on Winsock. The listener and the port probe can each be the
 * first socket call in the process, so they start Winsock; the other functions work on a handle
 * that already exists. Handles travel as SocketHandle and are cast back to SOCKET at each call,
 * and kNoSocket (-1) has the same bits as INVALID_SOCKET.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "core/nettest/loopback_socket.hpp"

namespace zf::nettest {
namespace {

SOCKET native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

// Winsock is started once for the process and left running.
void start_winsock() {
  // The initializer of a local static runs once even when threads arrive together. A failed start
  // is remembered, so later calls throw as well.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}

}  // namespace

LoopbackListener listen_on_loopback(int backlog) {
  start_winsock();
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof address;
  // Port 0 asks the system for a free port. getsockname then puts the real one into address, in
  // network byte order, hence the ntohs below.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(listener);
    throw std::runtime_error("listening on a loopback port failed");
  }
  return LoopbackListener{static_cast<SocketHandle>(listener), ntohs(address.sin_port)};
}

SocketHandle accept_within(SocketHandle listener, std::chrono::milliseconds wait) {
  // A listening socket counts as readable once a connection is ready to be accepted.
  WSAPOLLFD waiting{native(listener), POLLRDNORM, 0};
  if (::WSAPoll(&waiting, 1, static_cast<INT>(wait.count())) <= 0) return kNoSocket;
  const SOCKET socket = ::accept(native(listener), nullptr, nullptr);
  return socket == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(socket);
}

// A limit of 2 seconds, for example, is passed as the DWORD 2000, not as a timeval.
void limit_send_and_receive(SocketHandle socket, std::chrono::seconds limit) {
  // Winsock takes the time-outs in milliseconds.
  const DWORD value = static_cast<DWORD>(std::chrono::milliseconds(limit).count());
  ::setsockopt(native(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&value), sizeof value);
  ::setsockopt(native(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&value), sizeof value);
}

void reset_on_close(SocketHandle socket) {
  // Linger on with zero seconds turns closesocket into an abortive close that drops unsent data.
  linger abort_now{1, 0};
  ::setsockopt(native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort_now), sizeof abort_now);
}

void close_socket(SocketHandle socket) {
  if (socket != kNoSocket) ::closesocket(native(socket));
}

bool loopback_port_accepts(int port) {
  start_winsock();
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Failing to get a socket counts as "not accepting"; of the failures here, only that of starting
  // Winsock throws.
  if (socket == INVALID_SOCKET) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool accepted = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::closesocket(socket);
  return accepted;
}

}  // namespace zf::nettest
