#include <winsock2.h>

#include "desktop/src/server/loopback_edge.hpp"

namespace zf {

void use_port_alone(std::uintptr_t socket) {
  const BOOL yes = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

// The HTTP library keeps the accepted socket to itself, and Windows offers no
// list of a process's sockets to find it by its ports: a caller is counted
// as gone only when past its budget.
std::optional<std::uintptr_t> connection_socket(int, int) { return std::nullopt; }

bool peer_closed(std::uintptr_t) { return false; }

}  // namespace zf
