#pragma once
// A TLS server on 127.0.0.1 that misbehaves on purpose, for tests of how the
// client survives broken peers. It is written on plain sockets and OpenSSL
// (not an HTTP library) so that it can stop in the middle of a response or
// end a connection with a TCP reset. Connections are served one at a time on
// a background thread; each one reads a request head and then acts out the
// chosen fault.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "core/nettest/loopback_socket.hpp"
#include "core/nettest/test_pki.hpp"

namespace zf::nettest {

enum class ServerFault {
  // A complete "200 OK" response with the body "ok".
  None,
  // Sends the status line and headers of a 100-byte body, then nothing.
  StallAfterHeaders,
  // Sends the headers and the first 10 bytes of a 100-byte body, then nothing.
  StallInBody,
  // Sends the headers and 4096 bytes of a 65536-byte body, then resets the
  // connection (RST, not an orderly close).
  ResetMidBody,
};

class FaultyHttpsServer {
 public:
  FaultyHttpsServer(const IssuedCertificate& certificate, ServerFault fault);
  // Releases any held connection and stops the thread.
  ~FaultyHttpsServer();
  FaultyHttpsServer(const FaultyHttpsServer&) = delete;
  FaultyHttpsServer& operator=(const FaultyHttpsServer&) = delete;

  int port() const { return port_; }
  // "host:443:127.0.0.1:<port>", the connect-to entry sending `host` here.
  std::string connect_to_entry(const std::string& host) const;
  // Requests whose head was read completely (after a successful handshake).
  std::size_t requests_read() const { return requests_read_.load(); }

  // A stalled connection is held until this is called, the server goes away
  // or a minute has passed, whichever comes first.
  void release() { released_ = true; }

 private:
  void serve();
  void serve_connection(SocketHandle socket);

  struct Context;
  Context* context_ = nullptr;
  ServerFault fault_;
  SocketHandle listener_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> released_{false};
  std::atomic<std::size_t> requests_read_{0};
  std::thread thread_;
};

// A certificate for `dns_names` (and 127.0.0.1) valid only between the two
// offsets from now, issued by a root of its own whose PEM text comes along.
// Negative offsets lie in the past, so {-10 days, -1 day} is expired.
struct CertificateWithRoot {
  IssuedCertificate certificate;
  std::string root_pem;
};
CertificateWithRoot issue_with_validity(const std::vector<std::string>& dns_names, std::chrono::seconds not_before,
                                        std::chrono::seconds not_after);

}  // namespace zf::nettest
