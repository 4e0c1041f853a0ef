/*
 * Implements the loopback sockets with POSIX calls. A listener is bound to port 0, the port the
 * kernel chose is read back, and connections are then taken from it with a bounded wait. The
 * caller owns each handle it receives and gives it back through close_socket.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "core/nettest/loopback_socket.hpp"

namespace zf::nettest {

LoopbackListener listen_on_loopback(int backlog) {
  // This holds for the whole process from here on; a write to a peer that has gone then fails with
  // EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // getsockname has to come last: it overwrites address with the port that bind picked in place of
  // 0.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    throw std::runtime_error("listening on a loopback port failed");
  }
  return LoopbackListener{listener, ntohs(address.sin_port)};
}

SocketHandle accept_within(SocketHandle listener, std::chrono::milliseconds wait) {
  pollfd waiting{static_cast<int>(listener), POLLIN, 0};
  // A result of 0 means the wait ran out and a negative one that poll failed, for instance through
  // a signal; the caller sees kNoSocket for both.
  if (::poll(&waiting, 1, static_cast<int>(wait.count())) <= 0) return kNoSocket;
  const int socket = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return socket < 0 ? kNoSocket : socket;
}

void limit_send_and_receive(SocketHandle socket, std::chrono::seconds limit) {
  timeval value{static_cast<time_t>(limit.count()), 0};
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

void reset_on_close(SocketHandle socket) {
  // Linger switched on with a time of zero makes close discard unsent data and reset the
  // connection.
  linger abort_now{1, 0};
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
}

void close_socket(SocketHandle socket) {
  if (socket != kNoSocket) ::close(static_cast<int>(socket));
}

bool loopback_port_accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the handshake from the listen backlog, so this succeeds even before the
  // server calls accept.
  const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return accepted;
}

}  // namespace zf::nettest
