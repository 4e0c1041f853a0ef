#pragma once
// A server on 127.0.0.1 that accepts every connection and then never reads,
// writes or closes it: the peer sees a connected socket and no answer, not
// even a TLS handshake. Stands in for a host that hangs.
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "core/nettest/loopback_socket.hpp"

namespace zf::nettest {

class SilentServer {
 public:
  SilentServer();
  // Closes the listener and every connection it accepted.
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int port() const { return port_; }
  // "host:443:127.0.0.1:<port>", the connect-to entry sending `host` here.
  std::string connect_to_entry(const std::string& host) const;
  // Connections accepted so far.
  std::size_t connections() const { return connections_.load(); }

 private:
  void accept_all();

  SocketHandle listener_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  std::vector<SocketHandle> held_;  // only touched by the accepting thread, then the destructor
  std::thread thread_;
};

}  // namespace zf::nettest
