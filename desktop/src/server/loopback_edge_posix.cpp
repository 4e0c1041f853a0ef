#include <sys/socket.h>

#include "desktop/src/server/loopback_edge.hpp"

namespace zf {

void use_port_alone(std::uintptr_t socket) {
  // Only a port left in TIME_WAIT by an earlier run may be bound again.
  const int yes = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace zf
