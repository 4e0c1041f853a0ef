#include "core/nettest/child_process.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/nettest/loopback_socket.hpp"

namespace zf::nettest {

std::string read_log(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ChildProcess::wait_until_listening(const std::string& program, const std::filesystem::path& log_file, int port) {
  // Readiness poll: the program is usable once its port accepts connections.
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (loopback_port_accepts(port)) return;
    if (ended()) throw std::runtime_error(program + " exited at start: " + read_log(log_file));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error(program + " did not start listening");
}

}  // namespace zf::nettest
