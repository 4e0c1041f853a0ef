#include <winsock2.h>

#include "desktop/src/server/loopback_edge.hpp"

namespace zf {

void use_port_alone(std::uintptr_t socket) {
  const BOOL yes = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

bool peer_closed(std::uintptr_t socket) {
  WSAPOLLFD entry{static_cast<SOCKET>(socket), POLLRDNORM, 0};
  if (::WSAPoll(&entry, 1, 0) <= 0) return false;
  if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  // Readable: the next request of a keep-alive client, or the end of the
  // stream (a read of nothing).
  char byte = 0;
  const int count = ::recv(static_cast<SOCKET>(socket), &byte, 1, MSG_PEEK);
  return count == 0 || (count == SOCKET_ERROR && ::WSAGetLastError() != WSAEWOULDBLOCK);
}

}  // namespace zf
