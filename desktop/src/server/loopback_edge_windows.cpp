#include <winsock2.h>

#include "desktop/src/server/loopback_edge.hpp"

namespace zf {

void use_port_alone(std::uintptr_t socket) {
  const BOOL yes = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

}  // namespace zf
