#pragma once
// Real proxies for tests, each started on a free loopback port and stopped
// when the object goes away: Debian's tinyproxy (HTTP with CONNECT) and
// microsocks (SOCKS5). Their logs show which connections they relayed.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/nettest/child_process.hpp"
#include "core/nettest/loopback_socket.hpp"
#include "core/testing/temp_dir.hpp"

namespace zf::nettest {

using zf::testing::TempDir;

class TinyProxy {
 public:
  TinyProxy();
  int port() const { return port_; }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The proxy's log so far.
  std::string log() const;

 private:
  TempDir dir_;
  int port_;
  std::filesystem::path log_file_;
  std::unique_ptr<ChildProcess> process_;
};

// With a user name, the proxy demands that user and password (SOCKS5
// user/password authentication), which shows that a client really used it.
class MicroSocks {
 public:
  explicit MicroSocks(std::string user = {}, std::string password = {});
  int port() const { return port_; }
  // "socks5://[user:password@]127.0.0.1:<port>"
  std::string address() const;
  std::string log() const;

 private:
  TempDir dir_;
  int port_;
  std::filesystem::path log_file_;
  std::string user_;
  std::string password_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace zf::nettest
