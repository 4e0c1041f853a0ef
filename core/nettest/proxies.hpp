#pragma once
// Real proxies for tests, each started on a free loopback port and stopped
// when the object goes away: Debian's tinyproxy (HTTP with CONNECT) and
// microsocks (SOCKS5). Their logs show which connections they relayed.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zf::nettest {

// A fresh temporary folder, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A loopback TCP port that was free a moment ago.
int free_loopback_port();

// Starts `argv` with standard output and error appended to `log_file`;
// waits until 127.0.0.1:`port` accepts connections (or throws).
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log_file, int port);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

 private:
  pid_t pid_ = -1;
};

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
