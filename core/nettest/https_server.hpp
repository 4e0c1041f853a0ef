#pragma once
// A real HTTPS server on 127.0.0.1 for tests (cpp-httplib with OpenSSL),
// serving a certificate for the given names from a TestCertificateAuthority.
// Requests for the program's real host names reach it through
// ZF_NET_CONNECT_TO (see connect_to_entry). Every request is recorded before
// it is routed, so tests can tell what the server saw, including nothing.
#include <httplib.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/nettest/test_pki.hpp"

namespace zf::nettest {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string host;    // the Host header
  std::string user_agent;
  std::vector<std::string> user_agent_headers;  // every User-Agent header
};

class LocalHttpsServer {
 public:
  LocalHttpsServer(const TestCertificateAuthority& ca, const std::vector<std::string>& dns_names);
  ~LocalHttpsServer();
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  // Register handlers here before start().
  httplib::Server& routes() { return server_; }
  // Binds a free loopback port and serves on a background thread.
  void start();
  void stop();
  int port() const { return port_; }

  // "host:443:127.0.0.1:<port>", the connect-to entry sending `host` here.
  std::string connect_to_entry(const std::string& host, int from_port = 443) const;

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  void clear_requests();

 private:
  IssuedCertificate certificate_;
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace zf::nettest
