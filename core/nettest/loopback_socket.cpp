/*
 * Has the system choose a port by listening once, then releases it.
 */
#include "core/nettest/loopback_socket.hpp"

namespace zf::nettest {

int free_loopback_port() {
  const auto listener = listen_on_loopback(1);
  close_socket(listener.socket);
  return listener.port;
}

}  // namespace zf::nettest
