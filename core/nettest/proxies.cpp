/*
 * Runs tinyproxy and microsocks as child processes. Each constructor takes a free loopback port,
 * builds the program's settings around it and hands the same port to ChildProcess; log() reads
 * back the log file kept in the object's temporary directory.
 */
#include "core/nettest/proxies.hpp"

#include <fstream>

#include "core/nettest/loopback_socket.hpp"

namespace zf::nettest {

// dir_ is declared first, so it exists before the log path is built from it, and it is destroyed
// only after process_ is gone.
TinyProxy::TinyProxy() : port_(free_loopback_port()), log_file_(dir_.path() / "tinyproxy.log") {
  const auto config = dir_.path() / "tinyproxy.conf";
  // Binary: the helpers are Linux programs, which refuse "\r\n" line ends.
  std::ofstream(config, std::ios::binary) << "Port " << port_ << "\n"
                        << "Listen 127.0.0.1\n"
                        << "Timeout 30\n"
                        << "LogFile \"" << test_tool_path(log_file_) << "\"\n"
                        << "LogLevel Connect\n"
                        << "MaxClients 64\n"
                        << "Allow 127.0.0.1\n"
                        << "DisableViaHeader Yes\n";
  // With -d tinyproxy stays in the foreground, so the child started here is the proxy itself and
  // not a parent that exits at once.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{test_tool("tinyproxy"), "-d", "-c", test_tool_path(config)},
      dir_.path() / "tinyproxy.out", port_);
}

std::string TinyProxy::log() const { return read_log(log_file_); }

MicroSocks::MicroSocks(std::string user, std::string password)
    : port_(free_loopback_port()), log_file_(dir_.path() / "microsocks.log"), user_(std::move(user)),
      password_(std::move(password)) {
  std::vector<std::string> argv{test_tool("microsocks"), "-i", "127.0.0.1", "-p", std::to_string(port_)};
  if (!user_.empty()) {
    argv.insert(argv.end(), {"-u", user_, "-P", password_});
  }
  process_ = std::make_unique<ChildProcess>(argv, log_file_, port_);
}

std::string MicroSocks::address() const {
  // Without a user name the "@" is left out too, matching the constructor, which then passes
  // neither -u nor -P.
  const std::string credentials = user_.empty() ? std::string() : user_ + ":" + password_ + "@";
  return "socks5://" + credentials + "127.0.0.1:" + std::to_string(port_);
}

std::string MicroSocks::log() const { return read_log(log_file_); }

}  // namespace zf::nettest
