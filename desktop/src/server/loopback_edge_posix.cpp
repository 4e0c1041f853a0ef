#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "desktop/src/server/loopback_edge.hpp"

namespace zf {

void use_port_alone(std::uintptr_t socket) {
  // Only a port left in TIME_WAIT by an earlier run may be bound again.
  const int yes = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

bool peer_closed(std::uintptr_t socket) {
  const int fd = static_cast<int>(socket);
  pollfd entry{fd, POLLIN | POLLRDHUP, 0};
  if (::poll(&entry, 1, 0) <= 0) return false;
  if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  // Readable: the next request of a keep-alive client, or the end of the
  // stream (a read of nothing).
  char byte = 0;
  const ssize_t count = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace zf
