#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "desktop/src/server/loopback_edge.hpp"
#include "desktop/src/server/loopback_socket.hpp"

namespace zf {
namespace {

int fd_of(SocketHandle socket) { return static_cast<int>(socket); }

TcpEndpoint endpoint_of(const sockaddr_in& address) { return {address.sin_addr.s_addr, ntohs(address.sin_port)}; }

}  // namespace

Expected<ListeningSocket, std::string> listen_on_loopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return make_unexpected(fmt::format("socket: {}", std::strerror(errno)));
  use_port_alone(static_cast<SocketHandle>(fd));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return make_unexpected(reason);
  }
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ListeningSocket{static_cast<SocketHandle>(fd), ntohs(address.sin_port)};
}

std::optional<AcceptedSocket> accept_connection(SocketHandle listener, std::chrono::milliseconds wait,
                                                std::chrono::milliseconds send_limit) {
  if (wait_readable(listener, wait) != SocketWait::Readable) return std::nullopt;
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  const int fd = ::accept4(fd_of(listener), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  sockaddr_in local{};
  size = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
  // Without it every keep-alive answer waits out the peer's delayed
  // acknowledgement, about 40 ms a request.
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(send_limit).count();
  timeval limit{static_cast<time_t>(micros / 1'000'000), static_cast<suseconds_t>(micros % 1'000'000)};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  return AcceptedSocket{static_cast<SocketHandle>(fd), endpoint_of(local), endpoint_of(peer)};
}

SocketWait wait_readable(SocketHandle socket, std::chrono::milliseconds wait) {
  pollfd entry{fd_of(socket), POLLIN, 0};
  const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, wait.count())));
  if (ready == 0) return SocketWait::TimedOut;
  if (ready < 0) return errno == EINTR ? SocketWait::TimedOut : SocketWait::Failed;
  // A hang-up with data still waiting reads the data first.
  return (entry.revents & (POLLIN | POLLHUP)) ? SocketWait::Readable : SocketWait::Failed;
}

std::ptrdiff_t receive_some(SocketHandle socket, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::recv(fd_of(socket), buffer, size, 0);
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

bool send_all(SocketHandle socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::send(fd_of(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void shut_down_socket(SocketHandle socket) { ::shutdown(fd_of(socket), SHUT_RDWR); }

void shut_down_sending(SocketHandle socket) { ::shutdown(fd_of(socket), SHUT_WR); }

void close_socket(SocketHandle socket) { ::close(fd_of(socket)); }

}  // namespace zf
